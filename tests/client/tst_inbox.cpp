#include "fakes.h"
#include "flasher.h"
#include "inbox.h"
#include "installation.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "outbox.h"
#include "sounds.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMe = QStringLiteral("1234567890ALIC");

// Builds a 14-character ID-CODE by repeating the letter ten times and appending "ABCD": id('a')
// gives "aaaaaaaaaaABCD".
QString id(QChar c)
{
    return QString(10, c) + QStringLiteral("ABCD");
}

struct Fixture {
    Fixture()
    {
        UserSettings me;
        me.profile = Profile{"me", "Me", "Mine", "me@x", "c"};
        me.dndMessage = "d";
        me.awayMessage = "a";
        installation.addUser(kMe, me);
        installation.setIni("startup.ini", "general", "bind", "127.0.0.2");
        t = std::make_unique<TestClient>(installation);
        t->client->start();
        OnlineList &list = t->client->onlineList();
        list.showConnecting();
        list.showOn();
        for (QChar c : {QChar('a'), QChar('b'), QChar('c'), QChar('d')}) {
            Announcement a;
            a.code = '1';
            a.idCode = id(c);
            a.status = 2;
            a.address = QStringLiteral("127.0.0.%1").arg(c.unicode() - 'a' + 3);
            a.profile = Profile{QStringLiteral("nick") + c, "N", "L", "e", "c"};
            list.apply(a);
        }
    }
    // What intake leaves behind for a message announced (and, when complete, sent).
    void queue(QChar who, const QString &text, const QString &url = {}, const QString &sound = "1", bool complete = true)
    {
        // The row's icon is saved in laststatus only when no earlier message from the same sender
        // saved it. The status from before the first message is therefore what comes back later.
        OnlineList &list = t->client->onlineList();
        OnlineListModel &m = list.model(OnlineList::OnlineView);
        const OnlineRow *row = m.find(id(who));
        if (!list.lastStatus().contains(id(who)))
            list.lastStatus().insert(id(who), row->icon);
        // An incomplete entry keeps no sound or text, as for a message announced only; the list
        // field is "0" either way.
        t->client->messages().append({id(who), "0", complete ? sound : QString(), complete ? text : QString(), url});
        // A complete message gets the waiting icon and one announced only gets the arriving icon.
        // Only a complete one starts the flasher.
        m.setIcon(m.position(row), complete ? OnlineList::WaitingIcon : OnlineList::ArrivingIcon);
        if (complete)
            t->client->flasher().start();
    }
    // Reads the sender's row in the online view; every fixture user has one, so the row is never
    // null here.
    int icon(QChar who)
    {
        OnlineListModel &m = t->client->onlineList().model(OnlineList::OnlineView);
        return m.find(id(who))->icon;
    }
    Inbox &inbox() { return t->client->inbox(); }
    // Controls of receive slot i on the main window's inbox page.
    const ReceiveSlotControls &slot(int i) { return t->client->mainWindow()->inboxPage()->slotControls(i); }

    Installation installation;
    std::unique_ptr<TestClient> t;
};

} // namespace

class TestInbox : public QObject
{
    Q_OBJECT

private slots:
    // The pointer starts at 2 and each shown message takes the next slot in turn. a goes to slot
    // 0, b to 1, c to 2, and d wraps to 0, leaving the pointer at 0.
    void slotsInTurnAndContext()
    {
        Fixture f;
        // Only a has a Last entry, and d later overwrites a's slot, so the Last line shown for c
        // in slot 2 is empty.
        f.installation.setIni(kMe + ".lst", id('a'), "Last", "what I told a");
        QSignalSpy sounds(&f.inbox(), &Inbox::soundRequested);
        QCOMPARE(f.inbox().pointer(), 2);
        f.queue('a', "one");
        f.queue('b', "two", "http://example.org/", "4");
        f.queue('c', "three", {}, "0");
        f.queue('d', "four");
        for (QChar c : {QChar('a'), QChar('b'), QChar('c'), QChar('d')})
            f.inbox().showMessage(id(c), 0);
        QCOMPARE(f.inbox().pointer(), 0);
        QCOMPARE(f.inbox().sender(0).idCode, id('d'));  // the fourth overwrote slot 0
        QCOMPARE(f.inbox().sender(1).idCode, id('b'));
        QCOMPARE(f.t->client->mainWindow()->currentPage(), int(MainWindow::IncomingMessages));
        QCOMPARE(f.t->client->mainWindow()->inboxPage()->tabText(2), QStringLiteral("nickd"));

        // The URL message: doorbell whatever its sound, heading, Goto URL beside a narrower line.
        QCOMPARE(f.slot(1).frame->title(), QStringLiteral("Message Recieved from nickb (URL)"));
        QCOMPARE(f.slot(1).contextLabel->text(), QStringLiteral("URL:"));
        QCOMPARE(f.slot(1).contextLine->text(), QStringLiteral("http://example.org/"));
        QVERIFY(!f.slot(1).gotoUrl->isHidden());
        QCOMPARE(f.slot(1).contextLine->width(), 193);
        QCOMPARE(f.slot(1).text->toPlainText(), QStringLiteral("two"));
        QVERIFY(f.slot(1).reply->isEnabled());
        // Without a URL: what was last sent to the sender, or nothing.
        QCOMPARE(f.slot(2).contextLabel->text(), QStringLiteral("Last:"));
        QCOMPARE(f.slot(2).contextLine->text(), QString());
        QVERIFY(f.slot(2).gotoUrl->isHidden());
        QCOMPARE(f.slot(2).contextLine->width(), 270);
        // Requested sounds in the order shown: a plays 1, b plays 7 although its code is 4, c
        // plays 0 and d plays 1.
        QList<int> played;
        for (const auto &call : sounds)
            played << call.at(0).toInt();
        QCOMPARE(played, (QList<int>{1, 7, 0, 1}));
        // Every message has been shown, so the queue is empty, a's icon is its saved status 2
        // again, and the flasher stops because nothing waits.
        QVERIFY(f.t->client->messages().isEmpty());
        QCOMPARE(f.icon('a'), 2);  // the status is back
        QVERIFY(!f.t->client->flasher().isRunning());
    }

    // Showing the first of two messages leaves the waiting icon and the flasher, because the
    // second still waits. Showing the second restores the status held in laststatus, changed to 3
    // here, and removes that entry.
    void aFirstMessageOfTwoLeavesTheIconAndTheFlasher()
    {
        Fixture f;
        f.queue('a', "first");
        f.queue('a', "second");
        // The status changed meanwhile; laststatus holds the new one.
        f.t->client->onlineList().lastStatus()[id('a')] = 3;
        f.inbox().showMessage(id('a'), 0);
        QCOMPARE(f.icon('a'), int(OnlineList::WaitingIcon));
        QVERIFY(f.t->client->flasher().isRunning());
        f.inbox().showMessage(id('a'), 0);
        QCOMPARE(f.slot(1).text->toPlainText(), QStringLiteral("second"));
        QCOMPARE(f.icon('a'), 3);
        QVERIFY(!f.t->client->flasher().isRunning());
        QVERIFY(!f.t->client->onlineList().lastStatus().contains(id('a')));
    }

    // Once the complete message is shown, only an announced one remains. The icon turns to
    // arriving and the flasher stops, while laststatus keeps the saved status until that message
    // ends.
    void theNextMessageOnlyAnnounced()
    {
        Fixture f;
        f.queue('a', "first");
        f.queue('a', {}, {}, {}, false);
        f.inbox().showMessage(id('a'), 0);
        QCOMPARE(f.icon('a'), int(OnlineList::ArrivingIcon));
        QVERIFY(!f.t->client->flasher().isRunning());  // nothing complete waits
        QVERIFY(f.t->client->onlineList().lastStatus().contains(id('a')));
    }

    // Reply fills outbox slot 0 with the sender's ID-CODE and announced address.
    void reply()
    {
        Fixture f;
        f.queue('a', "hi");
        f.inbox().showMessage(id('a'), 0);
        f.slot(0).reply->click();
        QCOMPARE(f.t->client->outbox().slotState(0).recipient, id('a'));
        QCOMPARE(f.t->client->outbox().slotState(0).profile.address, QStringLiteral("127.0.0.3"));

        // Gone: the row carries "(Offline)", or is no more.
        f.queue('b', "bye");
        // Code '3' tells the online list that the sender left, so a reply to it shows a prompt
        // instead of filling a slot.
        Announcement gone;
        gone.code = '3';
        gone.idCode = id('b');
        f.t->client->onlineList().apply(gone);
        f.inbox().showMessage(id('b'), 0);
        f.slot(1).reply->click();
        QCOMPARE(f.t->prompter->shown.size(), 1);
        QCOMPARE(f.t->prompter->shown.first().text, QStringLiteral("User has gone Off-Line."));
        QCOMPARE(f.t->prompter->shown.first().title, QStringLiteral("Cannot Send Message"));
    }

    // Before any message, slot 0 has no sender: double-clicking its context line requests nothing
    // and info is disabled. After a message, each button emits one signal about the sender. Both
    // list buttons emit addToListRequested, the second with 1.
    void buttonsHandTheSenderOn()
    {
        Fixture f;
        QSignalSpy info(&f.inbox(), &Inbox::infoRequested);
        QSignalSpy add(&f.inbox(), &Inbox::addToListRequested);
        QSignalSpy conversation(&f.inbox(), &Inbox::conversationRequested);
        QTest::mouseDClick(f.slot(0).contextLine, Qt::LeftButton);
        QCOMPARE(conversation.size(), 0);  // no sender yet
        QVERIFY(!f.slot(0).info->isEnabled());
        f.queue('a', "hi");
        f.inbox().showMessage(id('a'), 0);
        f.slot(0).info->click();
        f.slot(0).addPersonal->click();
        f.slot(0).addBlock->click();
        QTest::mouseDClick(f.slot(0).contextLine, Qt::LeftButton);
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first().first().value<Inbox::Sender>().nick, QStringLiteral("nicka"));
        QCOMPARE(add.size(), 2);
        QCOMPARE(add.at(1).at(0).toInt(), 1);
        QCOMPARE(conversation.size(), 1);
        QCOMPARE(conversation.first(), (QList<QVariant>{id('a'), QStringLiteral("nicka")}));
    }

    // A URL without a scheme opens as http, while a file URL or a bare path opens nothing and
    // shows a prompt instead.
    void gotoUrlOpensWebAddressesOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("web page") << "http://example.org/a?b=c" << "http://example.org/a?b=c";
        QTest::newRow("without a scheme") << "www.example.org" << "http://www.example.org";
        QTest::newRow("a program") << "file:///usr/bin/xterm" << "";
        QTest::newRow("a path") << "/usr/bin/xterm" << "";
    }
    void gotoUrlOpensWebAddressesOnly()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        Fixture f;
        f.queue('a', "look", url);
        f.inbox().showMessage(id('a'), 0);
        f.slot(0).gotoUrl->click();
        if (opened.isEmpty()) {
            QVERIFY(f.t->opener->calls.isEmpty());
            QCOMPARE(f.t->prompter->shown.size(), 1);
        } else {
            QCOMPARE(f.t->opener->calls.size(), 1);
            QCOMPARE(f.t->opener->calls.first().target, opened);
            // The opener is always asked with show code 1.
            QCOMPARE(f.t->opener->calls.first().showCode, 1);
        }
    }

    // Codes 0, 8, a letter and the empty string play nothing. 3 opens and plays kewl.wav, 7
    // doorbell.wav and 5 woo-hoo.wav, while the message sound Blip.wav is already open and only
    // plays.
    void sounds()
    {
        Fixture f;
        QStringList &calls = f.t->sounds->calls;
        // The message and request sounds are open from the start.
        QCOMPARE(calls.mid(0, 2), (QStringList{"open Blip.wav", "open HVY_VOLT.wav"}));
        calls.clear();
        for (const char *code : {"0", "8", "x", ""})
            f.t->client->sounds().play(QString::fromLatin1(code));
        QVERIFY(calls.isEmpty());
        f.t->client->sounds().play(3);
        f.t->client->sounds().play(7);
        f.t->client->sounds().playMessageSound();
        QCOMPARE(calls, (QStringList{"open kewl.wav", "play kewl.wav", "open doorbell.wav", "play doorbell.wav",
                                     "play Blip.wav"}));
        calls.clear();
        // The extras close when they have played; the doorbell and the message sound stay open.
        emit f.t->sounds->finished(QStringLiteral("kewl.wav"));
        emit f.t->sounds->finished(QStringLiteral("doorbell.wav"));
        emit f.t->sounds->finished(QStringLiteral("Blip.wav"));
        QCOMPARE(calls, QStringList{"close kewl.wav"});

        // Showing a message plays its sound.
        calls.clear();
        f.queue('a', "hi", {}, "5");
        f.inbox().showMessage(id('a'), 0);
        QCOMPARE(calls, (QStringList{"open woo-hoo.wav", "play woo-hoo.wav"}));
    }

    // While the flasher runs, a tray double click shows the window and the oldest complete
    // message. That is c's, skipping b's, which is only announced, while a's keeps waiting. Once
    // the flasher stops, a double click shows only the window and both entries stay queued.
    void trayDoubleClickOpensTheOldest()
    {
        Fixture f;
        f.queue('b', {}, {}, {}, false);  // announced only
        f.queue('c', "older");
        f.queue('a', "newer");
        emit f.t->tray->doubleClicked();
        QVERIFY(f.t->client->mainWindow()->isVisible());
        QCOMPARE(f.inbox().sender(0).idCode, id('c'));
        QCOMPARE(f.t->client->messages().size(), 2);
        QCOMPARE(f.icon('a'), int(OnlineList::WaitingIcon));
        // Without the flasher running, only the window comes up.
        f.t->client->flasher().stop();
        emit f.t->tray->doubleClicked();
        QCOMPARE(f.t->client->messages().size(), 2);
    }
};

QTEST_MAIN(TestInbox)
#include "tst_inbox.moc"
