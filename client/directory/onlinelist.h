#pragma once

#include "announcement.h"
#include "onlinelistmodel.h"

#include <QHash>
#include <QObject>

#include <array>
#include <functional>

class ContactList;
class QTreeView;
class QWidget;

// What a double-click on a user of the online list leads to; the peer side
// carries it out.
class OnlineListActions
{
public:
    virtual ~OnlineListActions() = default;
    // mode 0 shows the user's oldest waiting message.
    virtual void showMessage(const QString &idCode, int mode) = 0;
    virtual void openSendSlot(const QString &idCode, const QString &nick, const QString &name, const QString &last,
                              const QString &email, const QString &comment, const QString &address) = 0;
};

// The online list: the online view ListView1(0) with every user online and the
// Personal List view ListView1(1) with the online members of the Personal
// List, kept from the directory's announcements; and the `laststatus` table,
// which remembers a user's status while a message icon hides it.
class OnlineList : public QObject, public AnnouncementSink
{
    Q_OBJECT

public:
    enum View { OnlineView = 0, PersonalView = 1 };
    // Small icons of ImageList1 that the rows use besides the statuses 1 to 3.
    enum Icon { OfflineIcon = 4, ArrivingIcon = 5, WaitingIcon = 6 };

    OnlineList(std::array<QTreeView *, 2> views, QWidget *picture, ContactList &personal, ContactList &block,
               QObject *parent = nullptr);

    OnlineListModel &model(int view) { return *m_models[view]; }
    QTreeView *view(int view) const { return m_views[view]; }
    void setActions(OnlineListActions *actions) { m_actions = actions; }
    // Whether the directory session is "on"; double-clicks do nothing otherwise.
    void setSessionOn(std::function<bool()> on) { m_sessionOn = std::move(on); }

    void arrivalStarted() override;
    bool apply(const Announcement &announcement) override;

    // What the views hold while the session is "off", "connecting" and just "on".
    void showOffline();
    void showConnecting();
    void showOn();

    // The user's status: the row's small icon when it is 1 to 3, else the one
    // `laststatus` keeps. The ID-CODE must have a row in the view.
    int status(int view, const QString &idCode) const;
    // The view's first visible row becomes its selected row.
    void anchorView(int view);
    // A double-click on the view, or Enter in it.
    void activate(int view);
    // Sorts both views by the column from now on.
    void sortBy(int column);
    // Details (report with columns) or list view, for both views.
    void setDetails(bool details);
    bool details() const { return m_details; }
    // Personal List mode: the Personal List view in front, else the online view.
    void setPersonalMode(bool on);
    int shownView() const { return m_personalMode ? PersonalView : OnlineView; }

    // Gives the user's row this small icon in the online view and, when the
    // user is on the Personal List, in the Personal List view.
    void setUserIcon(const QString &idCode, int icon);

    // The `laststatus` table: ID-CODE -> the status a message icon hides.
    QHash<QString, int> &lastStatus() { return m_lastStatus; }

private:
    bool applyTo(int view, const Announcement &a, const QString &text);
    void setLegend(int view);
    void bringFrontViewUp();

    std::array<OnlineListModel *, 2> m_models;
    std::array<QTreeView *, 2> m_views;
    QWidget *m_picture;
    ContactList &m_personal;
    ContactList &m_block;
    OnlineListActions *m_actions = nullptr;
    std::function<bool()> m_sessionOn;
    QHash<QString, int> m_lastStatus;
    bool m_details = true;
    bool m_personalMode = false;
};
