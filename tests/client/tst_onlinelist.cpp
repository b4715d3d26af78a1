/*
 * Tests the client's online list in two ways: directly, through `ListFixture`, which feeds
 * announcements to a started client's `OnlineList` and reads back the rows of its online and
 * personal models and its `laststatus` map; and end to end, through a `DirectoryServer` or a bare
 * `QTcpServer` with one to three real clients. The data-driven `announcements` cases describe each
 * scenario as a list of `Step`s plus the expected rows. Other slots cover sorting, selection,
 * double-click actions, view modes, the offline legend, bad server input and the search tab.
 */
#include "contactlist.h"
#include "directoryprotocol.h"
#include "directoryserver.h"
#include "directorysession.h"
#include "fakes.h"
#include "installation.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "onlinesearch.h"
#include "reconnectdialog.h"
#include "searchtab.h"
#include "systemmenupage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeView>

namespace {

// ID-code of the user the fixtures log in as; announced peers use `id()` codes instead.
const QString kMe = QStringLiteral("1234567890ALIC");

// Builds a 14-character ID-code from one character, e.g. `id('a')` is ten 'a's followed by "ABCD",
// so each test user is named by a single letter.
QString id(QChar c)
{
    return QString(10, c) + QStringLiteral("ABCD");
}

// "text/icon/tag" of every row of a model, in order.
QStringList rows(const OnlineListModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        const OnlineRow *r = m.rowAt(i);
        out << QStringLiteral("%1/%2/%3").arg(r->text).arg(r->icon).arg(r->tag);
    }
    return out;
}

// Renders `laststatus` as "letter=icon" using only the first character of each key, sorted so the
// comparison does not depend on the map's order; e.g. a kept icon 3 for `id('a')` gives "a=3".
QStringList lastStatus(OnlineList &list)
{
    QStringList out;
    for (auto it = list.lastStatus().cbegin(); it != list.lastStatus().cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key().left(1)).arg(it.value());
    out.sort();
    return out;
}

// One step of a sequence: an announcement "1", "2", "3", or "W": a message
// from the user now waits (its row shows icon 6 and `laststatus` keeps its
// icon), as the peer side does it.
struct Step {
    // '1', '2' or '3' is passed on as the announcement code; 'W' is handled by `ListFixture::run`
    // and never reaches `apply`.
    char code;
    QChar who;
    int status = 1;
    QString nick = {};
    QString address = {};
};

// Turns a `Step` into an `Announcement`, deriving every profile field from the user's letter so
// the expected rows can be written by hand.
Announcement announcement(const Step &s)
{
    Announcement a;
    a.code = s.code;
    a.idCode = id(s.who);
    a.status = s.status;
    a.address = s.address.isEmpty() ? QStringLiteral("127.0.0.%1").arg(s.who.unicode() - '0' + 10) : s.address;
    const QString nick = s.nick.isEmpty() ? QStringLiteral("nick") + s.who : s.nick;
    a.profile = Profile{nick, QStringLiteral("name") + s.who, QStringLiteral("last") + s.who,
                        QStringLiteral("mail") + s.who, QStringLiteral("comment") + s.who};
    return a;
}

// A started client whose online list is driven directly, with the session taken as "on".
struct ListFixture {
    // The personal and block arguments list users by their first letter only; each becomes a
    // contact with that letter's `id()`.
    explicit ListFixture(const QStringList &personal = {}, const QStringList &block = {})
    {
        UserSettings me;
        me.profile = Profile{"me", "Me", "Mine", "me@x", "c"};
        me.dndMessage = QStringLiteral("d");
        me.awayMessage = QStringLiteral("a");
        for (const QString &who : personal)
            me.personal.append(contact(id(who.at(0)), QStringLiteral("P")));
        for (const QString &who : block)
            me.block.append(contact(id(who.at(0)), QStringLiteral("B")));
        installation.addUser(kMe, me);
        t = std::make_unique<TestClient>(installation);
        started = t->client->start();
        // The predicate reads the `sessionOn` member, so a test can flip it later and the list
        // sees the change without a real session.
        list().setSessionOn([this] { return sessionOn; });
        list().setActions(&actions);
        t->client->search().setListActions(&actions);
        // As the session does when it is "on": headers, no legend, Search enabled.
        list().showConnecting();
        list().showOn();
        t->client->mainWindow()->searchTab()->searchButton()->setEnabled(true);
    }
    OnlineList &list() { return t->client->onlineList(); }
    // Applies the steps in order and returns false at the first announcement that `apply` rejects;
    // later steps are then not run.
    bool run(const QList<Step> &steps)
    {
        for (const Step &s : steps) {
            if (s.code == 'W') {
                OnlineListModel &m = list().model(OnlineList::OnlineView);
                const OnlineRow *row = m.find(id(s.who));
                // The row's current icon is saved in `laststatus` before it is replaced by the
                // waiting icon; the other way round, the saved value would be the waiting icon
                // itself.
                list().lastStatus().insert(id(s.who), row->icon);
                m.setIcon(m.position(row), OnlineList::WaitingIcon);
                continue;
            }
            // Each announcement is preceded by `arrivalStarted`, as in a real arrival.
            list().arrivalStarted();
            if (!list().apply(announcement(s)))
                return false;
        }
        return true;
    }

    Installation installation;
    std::unique_ptr<TestClient> t;
    RecordingActions actions;
    bool started = false;
    bool sessionOn = true;
};

} // namespace

// Registers `QList<Step>` with the meta-type system, which `QTest::addColumn` and `QFETCH` need
// for the steps column.
Q_DECLARE_METATYPE(QList<Step>)

class TestOnlineList : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the personal and block letters, the steps, the expected result of `run`, the
    // rows of both views and the `laststatus` entries.
    void announcements_data()
    {
        QTest::addColumn<QStringList>("personal");
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("online");
        QTest::addColumn<QStringList>("personalView");
        QTest::addColumn<QStringList>("lastStatus");

        QTest::newRow("a newcomer")
            << QStringList{} << QStringList{} << QList<Step>{{'1', 'a', 2}} << true
            << QStringList{"nicka/2/127.0.0.59"} << QStringList{} << QStringList{};
        // The second '1' for 'a' carries a new status, nick and address, yet the row keeps the
        // values of the first.
        QTest::newRow("a repeated 1 changes nothing in the row")
            << QStringList{} << QStringList{}
            << QList<Step>{{'1', 'a', 1, "first", "127.0.0.2"}, {'1', 'a', 3, "second", "127.0.0.9"}} << true
            << QStringList{"first/1/127.0.0.2"} << QStringList{} << QStringList{};
        QTest::newRow("blocked")
            << QStringList{} << QStringList{"b"} << QList<Step>{{'1', 'b', 1}} << true
            << QStringList{"(Blocked) nickb/1/127.0.0.60"} << QStringList{} << QStringList{};
        QTest::newRow("personal list member in both views")
            << QStringList{"p"} << QStringList{} << QList<Step>{{'1', 'p', 3}, {'1', 'q', 1}} << true
            << QStringList{"nickp/3/127.0.0.74", "nickq/1/127.0.0.75"} << QStringList{"nickp/3/127.0.0.74"} << QStringList{};
        QTest::newRow("blocked member of the personal list")
            << QStringList{"p"} << QStringList{"p"} << QList<Step>{{'1', 'p', 1}} << true
            << QStringList{"(Blocked) nickp/1/127.0.0.74"} << QStringList{"(Blocked) nickp/1/127.0.0.74"} << QStringList{};
        QTest::newRow("status changes")
            << QStringList{"p"} << QStringList{} << QList<Step>{{'1', 'p', 1}, {'2', 'p', 3}, {'2', 'p', 2}} << true
            << QStringList{"nickp/2/127.0.0.74"} << QStringList{"nickp/2/127.0.0.74"} << QStringList{};
        // The row keeps the waiting icon 6, and the new status 3 goes into `laststatus` instead.
        QTest::newRow("status change under a message icon")
            << QStringList{} << QStringList{} << QList<Step>{{'1', 'a', 1}, {'W', 'a'}, {'2', 'a', 3}} << true
            << QStringList{"nicka/6/127.0.0.59"} << QStringList{} << QStringList{"a=3"};
        QTest::newRow("leaving")
            << QStringList{"p"} << QStringList{} << QList<Step>{{'1', 'p', 1}, {'1', 'a', 1}, {'3', 'p', 1}} << true
            << QStringList{"nicka/1/127.0.0.59"} << QStringList{} << QStringList{};
        // A user who leaves while a message waits keeps the row, marked "(Offline)" and still
        // showing icon 6, and the kept status stays.
        QTest::newRow("leaving while a message waits, and coming back")
            << QStringList{} << QStringList{}
            << QList<Step>{{'1', 'a', 1}, {'W', 'a'}, {'3', 'a', 1}} << true
            << QStringList{"(Offline)nicka/6/127.0.0.59"} << QStringList{} << QStringList{"a=1"};
        QTest::newRow("back after leaving with a message waiting")
            << QStringList{} << QStringList{}
            << QList<Step>{{'1', 'a', 1}, {'W', 'a'}, {'3', 'a', 1}, {'1', 'a', 2, "renamed", "10.1.1.1"}} << true
            << QStringList{"nicka/6/127.0.0.59"} << QStringList{} << QStringList{"a=1"};
        // A status change for an unknown user makes `run` return false, and the existing row is
        // left as it was.
        QTest::newRow("status change of a user with no row")
            << QStringList{} << QStringList{} << QList<Step>{{'1', 'a', 1}, {'2', 'z', 2}} << false
            << QStringList{"nicka/1/127.0.0.59"} << QStringList{} << QStringList{};
        QTest::newRow("logoff of a user with no row")
            << QStringList{} << QStringList{} << QList<Step>{{'3', 'z', 2}} << false
            << QStringList{} << QStringList{} << QStringList{};
        // The status change updates the entry that the 'W' step stored, from 1 to 2, while the row
        // still shows icon 6.
        QTest::newRow("message icon without a laststatus row")
            << QStringList{} << QStringList{} << QList<Step>{{'1', 'a', 1}, {'W', 'a'}, {'2', 'a', 2}} << true
            << QStringList{"nicka/6/127.0.0.59"} << QStringList{} << QStringList{"a=2"};
    }
    // Builds a fresh fixture for each row so that no state carries over from one case to the next.
    void announcements()
    {
        QFETCH(QStringList, personal);
        QFETCH(QStringList, block);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, applied);
        QFETCH(QStringList, online);
        QFETCH(QStringList, personalView);
        QFETCH(QStringList, lastStatus);
        ListFixture f(personal, block);
        QVERIFY(f.started);
        QCOMPARE(f.run(steps), applied);
        QCOMPARE(rows(f.list().model(OnlineList::OnlineView)), online);
        QCOMPARE(rows(f.list().model(OnlineList::PersonalView)), personalView);
        QCOMPARE(::lastStatus(f.list()), lastStatus);
    }

    // A row may show a special icon with no `laststatus` entry behind it; a status change for that
    // row is then rejected.
    void statusChangeUnderAMessageIconNeedsItsLastStatus()
    {
        ListFixture f;
        QVERIFY(f.run({{'1', 'a', 1}}));
        OnlineListModel &m = f.list().model(OnlineList::OnlineView);
        m.setIcon(0, OnlineList::ArrivingIcon);  // an icon, but nothing kept in laststatus
        QVERIFY(!f.run({{'2', 'a', 3}}));
    }

    // A login announcement copies the announced profile into the matching personal or block
    // contact entry.
    void listsAreRefreshedByEveryLogin()
    {
        ListFixture f({"p"}, {"b"});
        QVERIFY(f.run({{'1', 'p', 1, "pnick"}, {'1', 'b', 1, "bnick"}}));
        ContactList &personal = f.t->client->personalList();
        ContactList &block = f.t->client->blockList();
        QCOMPARE(personal.entry(0), (ContactEntry{id('p'), "pnick", "namep", "lastp", "mailp", "commentp"}));
        QCOMPARE(block.entry(0), (ContactEntry{id('b'), "bnick", "nameb", "lastb", "mailb", "commentb"}));
        // Also for a user whose row already exists.
        QVERIFY(f.run({{'1', 'b', 1, "bnick2"}}));
        // A repeated login still updates the block entry's nick, while the online row keeps the
        // text from the first login.
        QCOMPARE(block.entry(0).nick, QStringLiteral("bnick2"));
        QCOMPARE(rows(f.list().model(OnlineList::OnlineView)).last(), QStringLiteral("(Blocked) bnick/1/127.0.0.60"));
    }

    void sortedRowsKeepTheirOwnColumns()
    {
        ListFixture f;
        QVERIFY(f.run({{'1', 'c', 1, "carol"}, {'1', 'a', 2, "alice"}}));
        // Clicking the Nickname header sorts the rows; the order below puts "Aaron" before "alice"
        // and "Bob" before "carol", so case is ignored.
        f.list().view(0)->header()->sectionClicked(OnlineListModel::Nickname);
        QCOMPARE(rows(f.list().model(0)), (QStringList{"alice/2/127.0.0.59", "carol/1/127.0.0.61"}));
        // Users who arrive after the sort are placed at their sorted position, not appended at the
        // end.
        QVERIFY(f.run({{'1', 'b', 3, "Bob"}, {'1', 'd', 1, "dave"}, {'1', '0', 1, "Aaron"}}));
        QCOMPARE(rows(f.list().model(0)), (QStringList{"Aaron/1/127.0.0.10", "alice/2/127.0.0.59", "Bob/3/127.0.0.60",
                                                       "carol/1/127.0.0.61", "dave/1/127.0.0.62"}));
        const OnlineRow *bob = f.list().model(0).rowAt(2);
        QCOMPARE(bob->key, id('b'));
        // The column values follow their own row through the sort, with the ID-code last.
        QCOMPARE(bob->columns, (std::array<QString, 5>{"nameb", "lastb", "mailb", "commentb", id('b')}));
        // Both views follow the column clicked last.
        f.list().sortBy(OnlineListModel::IdCode);
        QCOMPARE(f.list().model(1).sortColumn(), int(OnlineListModel::IdCode));
        QCOMPARE(f.list().model(0).rowAt(0)->key, id('0'));
    }

    // Fills the view with 26 users, 'A' to 'Z', so that it needs a scroll bar.
    void selectionMovesToTheFirstVisibleRow()
    {
        ListFixture f;
        f.t->client->mainWindow()->restore();
        QTreeView *view = f.list().view(OnlineList::OnlineView);
        QList<Step> many;
        for (char c = 'A'; c <= 'Z'; ++c)
            many.append({'1', QChar(c), 1});
        QVERIFY(f.run(many));
        QCOMPARE(view->currentIndex().row(), 0);
        // The scroll range exists only after the window is laid out, hence the wait before
        // scrolling.
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 5);
        view->verticalScrollBar()->setValue(5);
        // After any announcement, the selection moves to the first row scrolled into view, here
        // row 5.
        QVERIFY(f.run({{'2', 'Z', 3}}));
        QCOMPARE(view->currentIndex().row(), 5);
        QVERIFY(view->selectionModel()->isRowSelected(5));
    }

    // `status` reports the kept status under a message icon: 'b' shows icon 6, yet 1 is reported,
    // the value its last change brought.
    void statusFunction()
    {
        ListFixture f;
        QVERIFY(f.run({{'1', 'a', 2}, {'1', 'b', 3}, {'W', 'b'}, {'2', 'b', 1}}));
        QCOMPARE(f.list().status(OnlineList::OnlineView, id('a')), 2);
        QCOMPARE(f.list().status(OnlineList::OnlineView, id('b')), 1);
    }

    // Activating a row calls `opensendslot` with the ID-code, the profile fields and the address
    // of that row.
    void doubleClick()
    {
        ListFixture f({"p"});
        QVERIFY(f.run({{'1', 'a', 1}, {'1', 'p', 2}, {'W', 'p'}}));
        OnlineListModel &m = f.list().model(OnlineList::OnlineView);
        QTreeView *view = f.list().view(OnlineList::OnlineView);
        view->setCurrentIndex(m.index(0, 0));
        f.list().activate(OnlineList::OnlineView);
        QCOMPARE(f.actions.calls, QStringList{"opensendslot|" + id('a') + "|nicka|namea|lasta|maila|commenta|127.0.0.59"});

        // A waiting message: shown, and the row of a user who left goes with it.
        QVERIFY(f.run({{'3', 'p', 2}}));
        // Stands in for the message window: it restores the row's icon from `laststatus` and
        // removes the entry with `take`.
        f.actions.onShowMessage = [&](const QString &who) {
            m.setIcon(m.position(m.find(who)), f.list().lastStatus().take(who));
        };
        f.actions.calls.clear();
        view->setCurrentIndex(m.index(1, 0));
        QTest::keyClick(view, Qt::Key_Return);
        // The row of the user who left with a message waiting is removed once the message is
        // shown, leaving only 'a'.
        QCOMPARE(f.actions.calls, QStringList{"showmessage " + id('p') + " 0"});
        QCOMPARE(rows(m), QStringList{"nicka/1/127.0.0.59"});

        // Nothing while the session is not "on", though rows are there.
        f.actions.calls.clear();
        // With the predicate false, activation records no call even though rows are present.
        f.sessionOn = false;
        view->setCurrentIndex(m.index(0, 0));
        f.list().activate(OnlineList::OnlineView);
        QVERIFY(f.actions.calls.isEmpty());
    }

    // The personal-mode box picks which view is shown, and the view actions set the columns of
    // both views at once.
    void viewsAndModes()
    {
        ListFixture f;
        MainWindow *window = f.t->client->mainWindow();
        window->restore();
        QCheckBox *mode = window->personalModeBox();
        mode->setChecked(true);
        QCOMPARE(f.list().shownView(), int(OnlineList::PersonalView));
        mode->setChecked(false);
        QCOMPARE(f.list().shownView(), int(OnlineList::OnlineView));
        // The list view action turns details off and hides the Name column, which is checked here
        // on the personal view.
        window->listViewAction()->trigger();
        QVERIFY(!f.list().details());
        QVERIFY(f.list().view(1)->isColumnHidden(OnlineListModel::Name));
        window->detailsViewAction()->trigger();
        QVERIFY(!f.list().view(0)->isColumnHidden(OnlineListModel::IdCode));
        QVERIFY(window->detailsViewAction()->isChecked());
    }

    // Uses a real server and sessions to check what the list shows before login, while connecting,
    // while on and after logging off.
    void legendAndConnectingThroughARealSession()
    {
        DirectoryServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Adds the user, then points the client at the loopback server and gives it its own bind
        // address, so two clients can be told apart by address.
        auto logged = [&](const QString &idCode, const QString &nick, const QString &bind, Installation &inst) {
            UserSettings s;
            s.profile = Profile{nick, "N", "L", "e@x", "c"};
            s.dndMessage = "d";
            s.awayMessage = "a";
            inst.addUser(idCode, s);
            inst.setIni("startup.ini", "general", "bind", bind);
            inst.setIni("startup.ini", "general", "port", QString::number(server.port()));
            auto t = std::make_unique<TestClient>(inst);
            t->client->start();
            return t;
        };
        Installation ia, ib;
        auto a = logged(kMe, "alice", "127.0.0.2", ia);
        OnlineList &list = a->client->onlineList();
        // Before any login the online view shows the legend: an offline line, a separator and one
        // line per status icon.
        QCOMPARE(rows(list.model(0)), (QStringList{" Service is Offline./4/", "----------------------------/0/",
                                                   "=  DND/3/", "=  Away/2/", "=  Available/1/"}));
        QCOMPARE(list.model(1).rowCount(), 6);
        QCOMPARE(list.model(1).rowAt(5)->text, QStringLiteral("Personal List: This will only show the online users of your list."));
        QVERIFY(list.view(0)->header()->isHidden());
        QVERIFY(!a->client->mainWindow()->searchTab()->searchButton()->isEnabled());

        // The first click logs in; both views show only "Connecting..." until the session is on.
        a->client->mainWindow()->systemMenu()->loginButton()->click();
        QCOMPARE(rows(list.model(0)), QStringList{" Connecting.../4/"});
        QCOMPARE(rows(list.model(1)), QStringList{" Connecting.../4/"});
        // Once on, the legend is cleared, both empty views are hidden, the header comes back and
        // Search is enabled.
        QTRY_VERIFY(a->client->session().isOn());
        QCOMPARE(list.model(0).rowCount(), 0);
        QVERIFY(list.view(0)->isHidden() && list.view(1)->isHidden());
        QVERIFY(!list.view(0)->header()->isHidden());
        QVERIFY(a->client->mainWindow()->searchTab()->searchButton()->isEnabled());

        // A second client logs in; each side then sees the other as one row carrying the other's
        // bind address.
        auto b = logged(QStringLiteral("5555512345BOB@"), "bob", "127.0.0.3", ib);
        b->client->mainWindow()->systemMenu()->loginButton()->click();
        QTRY_COMPARE(list.model(0).rowCount(), 1);
        QVERIFY(!list.view(0)->isHidden());
        QCOMPARE(rows(list.model(0)), QStringList{"bob/1/127.0.0.3"});
        QTRY_COMPARE(rows(b->client->onlineList().model(0)), QStringList{"alice/1/127.0.0.2"});

        // Log-off brings the legend back, on both sides of the server.
        a->client->mainWindow()->systemMenu()->loginButton()->click();
        // Right after the second click this side has its five legend rows back, while the other
        // side loses its row once the server passes the log-off on.
        QCOMPARE(list.model(0).rowCount(), 5);
        QTRY_COMPARE(b->client->onlineList().model(0).rowCount(), 0);
    }

    // Client i logs in with status i + 1 and address 127.0.0.(i + 2); each login waits for the
    // server's count, so the clients arrive in a fixed order.
    void threeClientsThroughTheServer()
    {
        DirectoryServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        std::array<Installation, 3> inst;
        std::array<std::unique_ptr<TestClient>, 3> c;
        const QString ids[3] = {id('1'), id('2'), id('3')};
        for (int i = 0; i < 3; ++i) {
            UserSettings s;
            s.profile = Profile{QStringLiteral("user%1").arg(i), "N", "L", "e@x", "c"};
            s.dndMessage = "d";
            s.awayMessage = "a";
            s.status = i + 1;
            inst[i].addUser(ids[i], s);
            inst[i].setIni("startup.ini", "general", "bind", QStringLiteral("127.0.0.%1").arg(i + 2));
            inst[i].setIni("startup.ini", "general", "port", QString::number(server.port()));
            c[i] = std::make_unique<TestClient>(inst[i]);
            QVERIFY(c[i]->client->start());
            c[i]->client->mainWindow()->systemMenu()->loginButton()->click();
            // Without this wait the next client could connect before this one is counted, and the
            // order of arrivals would vary.
            QTRY_COMPARE(server.onlineCount(), i + 1);
        }
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE(c[i]->client->onlineList().model(0).rowCount(), 2);
        QCOMPARE(rows(c[0]->client->onlineList().model(0)), (QStringList{"user1/2/127.0.0.3", "user2/3/127.0.0.4"}));

        // A status change from the second client reaches both other clients' lists.
        c[1]->client->session().sendStatusChange(3);
        QTRY_COMPARE(c[0]->client->onlineList().status(0, ids[1]), 3);
        QTRY_COMPARE(c[2]->client->onlineList().status(0, ids[1]), 3);

        // When the third client logs off, its row leaves the other lists, and only the second
        // client's row remains in the first client's list.
        c[2]->client->mainWindow()->systemMenu()->loginButton()->click();
        QTRY_COMPARE(c[0]->client->onlineList().model(0).rowCount(), 1);
        QTRY_COMPARE(c[1]->client->onlineList().model(0).rowCount(), 1);
        QCOMPARE(c[0]->client->onlineList().model(0).rowAt(0)->key, ids[1]);
    }

    // A bare `QTcpServer` plays the server, so the test can send an announcement that a real
    // server would not.
    void aBadAnnouncementFromTheServerEndsTheSession()
    {
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        Installation inst;
        UserSettings s;
        s.profile = Profile{"me", "N", "L", "e@x", "c"};
        s.dndMessage = "d";
        s.awayMessage = "a";
        inst.addUser(kMe, s);
        inst.setIni("startup.ini", "general", "bind", "127.0.0.2");
        inst.setIni("startup.ini", "general", "port", QString::number(raw.serverPort()));
        TestClient t(inst);
        QVERIFY(t.client->start());
        t.client->mainWindow()->systemMenu()->loginButton()->click();
        QVERIFY(raw.waitForNewConnection(5000));
        QTcpSocket *server = raw.nextPendingConnection();
        QTRY_VERIFY(t.client->session().isOn());
        // A login for one user, then a status change for an ID-code that has no row; the second is
        // rejected, as in the no-row case above.
        server->write(directory::login({"bob", "", "", "", "", "127.0.0.3"}, '1', "5555512345BOB@")
                      + directory::statusChange("127.0.0.9", '2', "9999999999NONE"));
        // A rejected announcement ends the session: the reconnect dialog shows, one try has been
        // counted and the legend returns.
        QTRY_VERIFY(t.client->session().reconnectDialog() && t.client->session().reconnectDialog()->isVisible());
        QCOMPARE(t.client->session().tries(), 1);
        QCOMPARE(t.client->onlineList().model(0).rowCount(), 5);  // the legend again
    }

    // The field column is the index of the search field combo; 1 and 5 select the fields matched
    // against the name and the ID-code below.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("found");
        // "ONE" finds "One" but not "Ones": the whole field must match, with case ignored.
        QTest::newRow("whole field, any case") << "ONE" << 1 << QStringList{"nicka/1/127.0.0.59"};
        QTest::newRow("blocked nickname needs the mark") << "(blocked) nickb" << 0 << QStringList{"(Blocked) nickb/2/127.0.0.60"};
        QTest::newRow("blocked nickname without the mark") << "nickb" << 0 << QStringList{"0 Users found./0/"};
        QTest::newRow("status kept under a message icon") << "nickc" << 0 << QStringList{"nickc/3/127.0.0.61"};
        QTest::newRow("by ID-CODE") << id('d') << 5 << QStringList{"nickd/1/127.0.0.62"};
        QTest::newRow("nothing") << "nobody" << 0 << QStringList{"0 Users found./0/"};
    }
    // Runs a search over users 'a' to 'e', then pushes the tab's three action buttons on the first
    // result.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(QStringList, found);
        ListFixture f({"d"}, {"b"});
        // These two are applied without `arrivalStarted` and their result is not checked, so that
        // their names can differ only by a trailing "s".
        Announcement a = announcement({'1', 'a', 1});
        a.profile.name = "One";
        f.list().apply(a);
        Announcement ones = announcement({'1', 'e', 1});
        ones.profile.name = "Ones";
        f.list().apply(ones);
        QVERIFY(f.run({{'1', 'b', 2}, {'1', 'c', 3}, {'W', 'c'}, {'1', 'd', 1}}));
        f.t->client->mainWindow()->personalModeBox()->setChecked(true);  // the online view is searched all the same

        SearchTab *tab = f.t->client->mainWindow()->searchTab();
        // A search run first, so the checked results must replace it rather than add to it.
        tab->text()->setText("earlier search");
        tab->searchButton()->click();
        tab->text()->setText(text);
        tab->field()->setCurrentIndex(field);
        tab->searchButton()->click();
        QCOMPARE(rows(f.t->client->search().results()), found);
        QVERIFY(tab->searchButton()->isEnabled());

        tab->results()->setCurrentIndex(f.t->client->search().results().index(0, 0));
        tab->addPersonalButton()->click();
        tab->addBlockButton()->click();
        tab->requestButton()->click();
        // With no match, the only result row has the key "Zero", and the buttons record no call.
        if (found.first().startsWith(QLatin1String("0 Users"))) {
            QCOMPARE(f.t->client->search().results().rowAt(0)->key, QStringLiteral("Zero"));
            QVERIFY(f.actions.calls.isEmpty());
        } else {
            const OnlineRow *r = f.t->client->search().results().rowAt(0);
            const QString fields = QStringList{r->key, r->text, r->columns[0], r->columns[1], r->columns[2], r->columns[3]}.join(u'|');
            QCOMPARE(f.actions.calls, (QStringList{"addtolist 0|" + fields, "addtolist 1|" + fields, "sendrequest 4"}));
        }
    }

    // Clicking Search with an empty text shows one prompt with the title and text below, and
    // leaves the results empty.
    void searchNeedsAText()
    {
        ListFixture f;
        SearchTab *tab = f.t->client->mainWindow()->searchTab();
        tab->searchButton()->click();
        QCOMPARE(f.t->prompter->shown.size(), 1);
        QCOMPARE(f.t->prompter->shown.first().title, QStringLiteral("Online Users Search"));
        QCOMPARE(f.t->prompter->shown.first().text, QStringLiteral("Please fill all fields to begin the search."));
        QCOMPARE(f.t->client->search().results().rowCount(), 0);
        QCOMPARE(tab->field()->currentIndex(), 0);  // the first field is chosen from the start
    }
};

// Creates the application object that the widget tests need and runs every private slot of
// `TestOnlineList`.
QTEST_MAIN(TestOnlineList)
#include "tst_onlinelist.moc"
