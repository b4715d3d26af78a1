/*
 * Searches the online view for users whose chosen field equals the typed text, ignoring case, and
 * fills its own results model, which the search tab shows. The add-to-list and request buttons act
 * on these results through ListActions and do nothing while no user has been found.
 */
#include "onlinesearch.h"

#include "listactions.h"
#include "onlinelist.h"
#include "prompter.h"
#include "searchtab.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

OnlineSearch::OnlineSearch(SearchTab &tab, OnlineList &list, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_tab(tab)
    , m_list(list)
    , m_prompter(prompter)
{
    m_tab.results()->setModel(&m_results);
    connect(m_tab.searchButton(), &QPushButton::clicked, this, &OnlineSearch::search);
    connect(m_tab.addPersonalButton(), &QPushButton::clicked, this, [this] { addToList(0); });
    connect(m_tab.addBlockButton(), &QPushButton::clicked, this, [this] { addToList(1); });
    connect(m_tab.requestButton(), &QPushButton::clicked, this, &OnlineSearch::request);
}

void OnlineSearch::search()
{
    m_results.clear();
    const QString wanted = m_tab.text()->text().toLower();
    const int field = m_tab.field()->currentIndex();
    // If the text is empty or no field is chosen, an error box is shown and the results stay
    // empty.
    if (wanted.isEmpty() || field < 0) {
        m_prompter.show(Prompter::Box{QStringLiteral("Please fill all fields to begin the search."),
                                      QStringLiteral("Online Users Search"), Prompter::Icon::Critical,
                                      Prompter::Buttons::Ok, false, m_tab.window()});
        return;
    }
    m_tab.searchButton()->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OnlineListModel &online = m_list.model(OnlineList::OnlineView);
    for (int i = 0; i < online.rowCount(); ++i) {
        const OnlineRow *row = online.rowAt(i);
        // Field 0 compares the row text, including any "(Blocked) " mark; field n compares
        // columns[n - 1].
        const QString &part = field == 0 ? row->text : row->columns[field - 1];
        if (part.toLower() != wanted)
            continue;
        OnlineRow found = *row;
        // The copy shows the user's status rather than a message icon; status gives 0 when no
        // status is known.
        found.icon = m_list.status(OnlineList::OnlineView, row->key);
        m_results.add(found);
    }
    if (m_results.rowCount() == 0) {
        OnlineRow none;
        // hasFoundUsers tests for the placeholder key "Zero", so the buttons ignore this row.
        none.key = QStringLiteral("Zero");
        none.text = QStringLiteral("0 Users found.");
        m_results.add(none);
    }
    m_tab.searchButton()->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool OnlineSearch::hasFoundUsers() const
{
    return m_results.rowCount() > 0 && m_results.rowAt(0)->key != QLatin1String("Zero");
}

void OnlineSearch::addToList(int list)
{
    const QModelIndex current = m_tab.results()->currentIndex();
    if (!hasFoundUsers() || !current.isValid() || !m_actions)
        return;
    const OnlineRow *row = m_results.rowAt(current.row());
    m_actions->addToList(list, row->key, row->text, row->columns[0], row->columns[1], row->columns[2], row->columns[3]);
}

void OnlineSearch::request()
{
    if (hasFoundUsers() && m_actions)
        m_actions->sendRequest(ListActions::FromSearchResults);
}
