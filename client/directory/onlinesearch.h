#pragma once

#include "onlinelistmodel.h"

#include <QObject>

class ListActions;
class OnlineList;
class Prompter;
class SearchTab;

// The search for online users: an exact, case-blind match of one field over
// the rows of the online view, whatever view is in front.
class OnlineSearch : public QObject
{
    Q_OBJECT

public:
    OnlineSearch(SearchTab &tab, OnlineList &list, Prompter &prompter, QObject *parent = nullptr);

    void setListActions(ListActions *actions) { m_actions = actions; }
    OnlineListModel &results() { return m_results; }

    void search();
    // "Add to Personal List" (0) and "Add to Block List" (1).
    void addToList(int list);
    void request();

private:
    bool hasFoundUsers() const;

    SearchTab &m_tab;
    OnlineList &m_list;
    Prompter &m_prompter;
    ListActions *m_actions = nullptr;
    OnlineListModel m_results;
};
