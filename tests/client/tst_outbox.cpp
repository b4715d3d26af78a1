/*
 * Exercises the client's outgoing message slots end to end over loopback TCP. Each test gets a
 * fresh directory server from init(), and each Peer is a registered client logged into it from its
 * own 127.0.0.x address. SilentPeers, or a QTcpServer driven by hand, listens where a receiving
 * client would. Tests act through the slot widgets and key presses, then check the status line's
 * text and colour, the slot's state, the bytes on the wire, and what lands in each user's record
 * file and list file. answerHellos and receive let a test play the receiver's side of the exchange
 * one step at a time.
 */
#include "directoryserver.h"
#include "directorysession.h"
#include "fakes.h"
#include "installation.h"
#include "intake.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "outbox.h"
#include "peerprotocol.h"
#include "recordstore.h"
#include "systemmenupage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeView>

namespace {

// Both ID codes are fourteen characters. answerHellos expects "Y" plus kAlice's Latin-1 bytes as
// exactly 15 bytes, so changing its length breaks that check.
const QString kAlice = QStringLiteral("1234567890ALIC");
const QString kBob = QStringLiteral("5555512345BOB@");

// Opens the user's ".icd" file through a separate RecordStore and returns only each record's
// sEvent, in list order. Tests can then compare just the logged text, with line breaks as stored.
QStringList logOf(const Installation &inst, const QString &me)
{
    RecordStore records;
    records.setFile(inst.configPath(me + ".icd"));
    QStringList out;
    for (const auto &r : records.list(RecordStore::AllRecords))
        out << r.sEvent;
    return out;
}

// A registered, logged-in client on its own loopback address.
struct Peer {
    // The ini values are written before TestClient is built and started, so the client starts
    // bound to this address and pointed at this test's directory server. The status default of 1
    // is what the outcomes rows use for a plain delivery.
    Peer(const QString &idCode, const QString &nick, const QString &bind, quint16 serverPort, int status = 1)
    {
        UserSettings s;
        s.profile = Profile{nick, nick + "Name", nick + "Last", nick + "@x", nick + " comment"};
        s.status = status;
        s.dndMessage = QStringLiteral("Do not disturb!");
        // The CRLF here comes back as a single "\n" in the sender's box, as the Away row of
        // outcomes_data expects.
        s.awayMessage = QStringLiteral("Gone\r\nfishing");
        inst.addUser(idCode, s);
        inst.setIni("startup.ini", "general", "bind", bind);
        inst.setIni("startup.ini", "general", "port", QString::number(serverPort));
        t = std::make_unique<TestClient>(inst);
        t->client->start();
        // The same button toggles, and loggingOffLeavesTheSlotsAlone clicks it again to log off.
        t->client->mainWindow()->systemMenu()->loginButton()->click();
    }
    Outbox &outbox() { return t->client->outbox(); }
    const SendSlotControls &slot(int i) { return t->client->mainWindow()->outboxPage()->slotControls(i); }
    void type(int i, const QString &text)
    {
        slot(i).text->setFocus();
        // setPlainText replaces whatever the box held, so each call starts from empty text.
        slot(i).text->setPlainText(text);
    }
    // The key goes straight to the slot's text box, so this tests the keyboard path, not the Send
    // button.
    void pressControlEnter(int i) { QTest::keyClick(slot(i).text, Qt::Key_Return, Qt::ControlModifier); }
    // Opens a send slot by double-clicking the user's row in the online view.
    void doubleClick(const QString &idCode)
    {
        OnlineList &list = t->client->onlineList();
        OnlineListModel &m = list.model(OnlineList::OnlineView);
        // find locates the entry for the ID code and position turns it into a row. Column 0 of
        // that row is made current so that activate opens a slot for that user.
        list.view(OnlineList::OnlineView)->setCurrentIndex(m.index(m.position(m.find(idCode)), 0));
        list.activate(OnlineList::OnlineView);
    }

    // inst is declared before t, so t is destroyed first, because members are destroyed in reverse
    // declaration order.
    Installation inst;
    std::unique_ptr<TestClient> t;
};

// Listens where a peer would, and holds the connections it gets without a word.
struct SilentPeers {
    // Connections are queued but never accepted or answered. A sender's slot towards these
    // addresses therefore stays busy in "Connecting...", which suits the tests about slot order,
    // captions and timers.
    explicit SilentPeers(const QStringList &addresses)
    {
        for (const QString &a : addresses) {
            auto *server = new QTcpServer;
            server->listen(QHostAddress(a), Installation::peerPort());
            servers.emplace_back(server);
        }
    }
    std::vector<std::unique_ptr<QTcpServer>> servers;
};

// Everything the socket receives until it holds `size` bytes (QTRY would read twice).
QByteArray receive(QTcpSocket *socket, qsizetype size)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    // Stops once at least `size` bytes are in or after 5 seconds. A short or overlong result then
    // fails the caller's exact comparison instead of hanging.
    while (got.size() < size && timer.elapsed() < 5000) {
        // Waits up to 20 ms for readyRead only when nothing is buffered, then readAll drains
        // everything that has arrived.
        if (!socket->bytesAvailable())
            QSignalSpy(socket, &QTcpSocket::readyRead).wait(20);
        got += socket->readAll();
    }
    return got;
}

Outbox::Recipient recipient(const QString &address, const QString &nick = QStringLiteral("someone"))
{
    return {address.right(1).repeated(10) + "ABCD", nick, "N", "L", "e@x", "c", address};
}

// Opens a slot towards a receiver written by hand at 127.0.0.5 and answers
// the hello; returns the receiver's end once the sender has announced itself.
QTcpSocket *answerHellos(Peer &sender, QTcpServer &receiver)
{
    // Fails with nullptr if the port cannot be bound, so the caller's QVERIFY(r) stops the test.
    if (!receiver.listen(QHostAddress("127.0.0.5"), Installation::peerPort()))
        return nullptr;
    sender.outbox().openSendSlot(recipient("127.0.0.5", "bob"));
    QElapsedTimer timer;
    timer.start();
    // Polls in 5 ms steps for up to 5 seconds for the sender's connection.
    while (!receiver.hasPendingConnections() && timer.elapsed() < 5000)
        QTest::qWait(5);
    QTcpSocket *r = receiver.nextPendingConnection();
    // The sender must open with the single byte "1". The receiver answers "1", and the sender then
    // sends "Y" and its 14-character ID, 15 bytes in all.
    if (!r || receive(r, 1) != "1")
        return nullptr;
    r->write("1");
    return receive(r, 15) == "Y" + kAlice.toLatin1() ? r : nullptr;
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private:
    // Replaced in every init(), so each test function starts with an empty directory. Listening on
    // port 0 lets the system choose a free port, which Peers then read back with port().
    std::unique_ptr<DirectoryServer> m_server;

private slots:
    void init()
    {
        m_server = std::make_unique<DirectoryServer>();
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }

    void outcomes_data()
    {
        // receiverStatus becomes bob's Peer status, so 2 and 3 give his Away and DND replies.
        // personalMode ticks bob's Personal List box.
        QTest::addColumn<int>("receiverStatus");
        QTest::addColumn<bool>("personalMode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("statusColour");  // 0 green, 1 white, 2 yellow, 3 red
        QTest::addColumn<QString>("box");
        // The box colour is white when bob's reply or the sent text is shown and red for the
        // denial notice.
        QTest::addColumn<int>("boxColour");
        QTest::newRow("delivered") << 1 << false << "Sent OK" << 0 << "hello\nthere" << 1;
        QTest::newRow("Away") << 2 << false << "Sent OK: Away" << 2 << "bob's Away Message: Gone\nfishing" << 1;
        QTest::newRow("DND") << 3 << false << "Sent OK: DND" << 3 << "bob's DND Message: Do not disturb!" << 1;
        QTest::newRow("denied") << 1 << true << "Denied" << 3
                                << "You are not on bob's Personal List.  He is currently in Personal List mode so your "
                                   "message was denied. You can send him an Addition Request to ask him to put you on his list."
                                << 3;
    }
    void outcomes()
    {
        QFETCH(int, receiverStatus);
        QFETCH(bool, personalMode);
        QFETCH(QString, status);
        QFETCH(int, statusColour);
        QFETCH(QString, box);
        QFETCH(int, boxColour);
        // Sender and receiver sit on different loopback addresses so that each can bind the same
        // peer port.
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        Peer bob(kBob, "bob", "127.0.0.3", m_server->port(), receiverStatus);
        bob.t->client->mainWindow()->personalModeBox()->setChecked(personalMode);
        // Waits until bob shows up in alice's online view, because doubleClick looks him up there.
        QTRY_VERIFY(alice.t->client->onlineList().model(0).find(kBob));

        alice.doubleClick(kBob);
        QCOMPARE(alice.t->client->mainWindow()->currentPage(), int(MainWindow::OutgoingMessages));
        const int i = 0;
        QCOMPARE(alice.outbox().slotState(i).recipient, kBob);
        QCOMPARE(alice.slot(i).frame->title(), QStringLiteral("Send Message to bob"));
        // Slot i's tab sits at index 2 - i, so slot 0's caption, the nick, is at tab 2.
        QCOMPARE(alice.t->client->mainWindow()->outboxPage()->tabText(2), QStringLiteral("bob"));
        QCOMPARE(alice.slot(i).statusLine->text(), QStringLiteral("Connecting..."));
        QTRY_COMPARE(alice.slot(i).statusLine->text(), QStringLiteral("Press (Control+Enter) to Send"));
        // The mark turns 'R' once the connection is ready for text, which is when the prompt to
        // press Control+Enter appears.
        QCOMPARE(alice.outbox().slotState(i).mark, 'R');

        alice.type(i, QStringLiteral("hello\nthere"));
        alice.pressControlEnter(i);
        QTRY_COMPARE(alice.slot(i).statusLine->text(), status);
        QCOMPARE(alice.slot(i).statusLine->property("colour").toInt(), statusColour);
        QCOMPARE(alice.slot(i).text->toPlainText(), box);
        QCOMPARE(alice.slot(i).text->property("colour").toInt(), boxColour);
        // The slot is free again after any of the four outcomes. Only Info stays usable, for
        // looking at the recipient.
        QVERIFY(alice.outbox().isFree(i));
        QVERIFY(!alice.slot(i).cancel->isEnabled() && !alice.slot(i).send->isEnabled());
        QVERIFY(alice.slot(i).info->isEnabled());

        // Logged and remembered whatever the outcome, as it was sent.
        QCOMPARE(logOf(alice.inst, kAlice), QStringList{kAlice + kBob + "hello\r\nthere"});
        // The "\n" typed into the box is stored as "\r\n", both in the record log and as "Last"
        // under bob's section of alice's list file.
        QCOMPARE(alice.inst.ini(kAlice + ".lst", kBob, "Last"), QStringLiteral("hello\r\nthere"));
        // A denied message never reaches bob, so he has no message, no log entry and no "Lastin".
        const bool delivered = !personalMode;
        QCOMPARE(bob.t->client->messages().size(), delivered ? 1 : 0);
        QCOMPARE(logOf(bob.inst, kBob).size(), delivered ? 1 : 0);
        if (delivered)
            QCOMPARE(bob.inst.ini(kBob + ".lst", kAlice, "Lastin"), QStringLiteral("hello\r\nthere"));
    }

    void theContextLineShowsWhatCameLast()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        // "Lastin" is read from the sender's list file under the recipient's ID, here kBob, when
        // the slot opens. SilentPeers keeps the connection pending so the slot stays open.
        alice.inst.setIni(kAlice + ".lst", kBob, "Lastin", "what bob said");
        SilentPeers silent({"127.0.0.5"});
        alice.outbox().openSendSlot({kBob, "bob", "N", "L", "e", "c", "127.0.0.5"});
        QCOMPARE(alice.slot(0).contextLine->text(), QStringLiteral("what bob said"));
        QCOMPARE(alice.slot(0).contextLabel->text(), QStringLiteral("Last:"));
        QCOMPARE(alice.slot(0).name->text(), QStringLiteral("N"));
        QCOMPARE(alice.slot(0).lastName->text(), QStringLiteral("L"));
    }

    // Three slots exist. The fourth request, made while all are busy, only shows the "OutBox Full"
    // box and leaves the pointer at 2.
    void pointerRotationAndAFullOutbox()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        SilentPeers silent({"127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8"});
        Outbox &outbox = alice.outbox();
        // The pointer reads 2 before any slot is used, and stays 2 while slots 0, 1 and 2 fill in
        // that order.
        QCOMPARE(outbox.pointer(), 2);
        outbox.openSendSlot(recipient("127.0.0.5"));
        outbox.openSendSlot(recipient("127.0.0.6"));
        outbox.openSendSlot(recipient("127.0.0.7"));
        QCOMPARE(outbox.slotState(0).profile.address, QStringLiteral("127.0.0.5"));
        QCOMPARE(outbox.slotState(1).profile.address, QStringLiteral("127.0.0.6"));
        QCOMPARE(outbox.slotState(2).profile.address, QStringLiteral("127.0.0.7"));
        QCOMPARE(outbox.pointer(), 2);

        outbox.openSendSlot(recipient("127.0.0.8"));
        // The prompter records every box it is asked to show, so the count proves that exactly one
        // prompt appeared.
        QCOMPARE(alice.t->prompter->shown.size(), 1);
        QCOMPARE(alice.t->prompter->shown.first().title, QStringLiteral("OutBox Full"));
        QCOMPARE(alice.t->prompter->shown.first().text,
                 QStringLiteral("Sorry , your Outbox is full.\rCancel or Send a Message to free a space."));
        QCOMPARE(outbox.pointer(), 2);

        // Cancelling frees slot 1 with a red status line (colour 3). The next recipient takes that
        // freed slot, after which the pointer reads 0.
        alice.slot(1).cancel->click();
        QCOMPARE(alice.slot(1).statusLine->text(), QStringLiteral("Message Cancelled"));
        QCOMPARE(alice.slot(1).statusLine->property("colour").toInt(), 3);
        outbox.openSendSlot(recipient("127.0.0.8"));
        QCOMPARE(outbox.slotState(1).profile.address, QStringLiteral("127.0.0.8"));
        QCOMPARE(outbox.pointer(), 0);

        // A recipient with a busy slot gets that slot forward, nothing else.
        alice.t->client->mainWindow()->outboxPage()->setCurrentIndex(1);
        outbox.openSendSlot(recipient("127.0.0.7"));
        // Tabs run opposite to slots (tab 2 - i). The recipient already in slot 2 therefore brings
        // tab 0 forward, and the pointer does not move.
        QCOMPARE(alice.t->client->mainWindow()->outboxPage()->currentIndex(), 2 - 2);
        QCOMPARE(outbox.pointer(), 0);
    }

    void tabCaptions_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("caption");
        // Nicks of up to nine characters are shown whole. A ten-character one is cut to seven
        // characters plus "...".
        QTest::newRow("nine characters") << "ninechars" << "ninechars";
        QTest::newRow("ten characters") << "tencharsxx" << "tenchar...";
    }
    void tabCaptions()
    {
        QFETCH(QString, nick);
        QFETCH(QString, caption);
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        SilentPeers silent({"127.0.0.5"});
        alice.outbox().openSendSlot(recipient("127.0.0.5", nick));
        QCOMPARE(alice.t->client->mainWindow()->outboxPage()->tabText(2), caption);
    }

    void sendingBeforeTheReceiverIsReady()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        QTcpServer receiver;
        QTcpSocket *r = answerHellos(alice, receiver);
        QVERIFY(r);

        // Control+Enter on an empty text does nothing.
        alice.pressControlEnter(0);
        QVERIFY(alice.slot(0).send->isEnabled());
        QVERIFY(alice.outbox().slotState(0).idleTimer.isActive());

        alice.type(0, QStringLiteral("early"));
        alice.pressControlEnter(0);
        // Text typed before the receiver is ready is locked in. Send is disabled, the box is
        // read-only, the idle timer stops, and the status still reads "Connecting...".
        QVERIFY(!alice.slot(0).send->isEnabled());
        QVERIFY(alice.slot(0).text->isReadOnly());
        QVERIFY(!alice.outbox().slotState(0).idleTimer.isActive());
        QCOMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Connecting..."));
        // A second Control+Enter while Send is disabled neither sends nor types.
        alice.pressControlEnter(0);
        QCOMPARE(alice.slot(0).text->toPlainText(), QStringLiteral("early"));
        QTest::qWait(50);
        // Nothing may go out during the 50 ms wait, because the receiver has not yet signalled
        // with "2".
        QCOMPARE(r->readAll(), QByteArray());

        // Writing "2" releases the held message. It arrives as buildMessage with '0' and no URL,
        // compared byte for byte.
        r->write("2");
        const QByteArray early = peer::buildMessage(kAlice.toLatin1(), '0', "early", {});
        QCOMPARE(receive(r, early.size()), early);
        QCOMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Sending Message..."));
        QVERIFY(alice.slot(0).cancel->isEnabled());  // a sent message can still be given up
    }

    void theMessageCarriesExtrasAndAUrl()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        QTcpServer receiver;
        QTcpSocket *r = answerHellos(alice, receiver);
        QVERIFY(r);
        r->write("2");
        // Waits for 'R' after "2", so the click sends at once instead of holding the text.
        QTRY_COMPARE(alice.outbox().slotState(0).mark, 'R');
        alice.outbox().attachUrl(0, QStringLiteral("http://example.org/"));
        alice.outbox().setExtras(0, QStringLiteral("Cool"));
        alice.type(0, QStringLiteral("see this"));
        alice.slot(0).send->click();
        // With extras and a URL set, the message is built with '3' and the URL, instead of the '0'
        // and empty URL of a plain message.
        const QByteArray message = peer::buildMessage(kAlice.toLatin1(), '3', "see this", "http://example.org/");
        QCOMPARE(receive(r, message.size()), message);
    }

    void idleTimeOut()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        SilentPeers silent({"127.0.0.5"});
        alice.outbox().openSendSlot(recipient("127.0.0.5"));
        // The timer fires once a second. The test calls idleTick directly instead of waiting, so
        // one call counts as one second.
        QCOMPARE(alice.outbox().slotState(0).idleTimer.interval(), 1000);
        for (int s = 0; s < 59; ++s)
            alice.outbox().idleTick(0);
        QTest::keyClick(alice.slot(0).text, Qt::Key_A);  // a key at 59 seconds starts the count again
        QCOMPARE(alice.outbox().slotState(0).idle, 0);
        // After the reset, 59 ticks keep the slot busy, and the 60th cancels it. The count
        // therefore runs to 60 seconds from the last key.
        for (int s = 0; s < 59; ++s)
            alice.outbox().idleTick(0);
        QVERIFY(!alice.outbox().isFree(0));
        alice.outbox().idleTick(0);
        QVERIFY(alice.outbox().isFree(0));
        QCOMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Message Cancelled"));
        QVERIFY(!alice.outbox().slotState(0).idleTimer.isActive());
        // A message cancelled for being idle was never sent, so nothing is logged.
        QVERIFY(logOf(alice.inst, kAlice).isEmpty());
    }

    void escapeCancels()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        SilentPeers silent({"127.0.0.5"});
        alice.outbox().openSendSlot(recipient("127.0.0.5"));
        QTest::keyClick(alice.slot(0).text, Qt::Key_Escape);
        QVERIFY(alice.outbox().isFree(0));
        QCOMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Message Cancelled"));
        // Escape cancels just as the Cancel button does, and colours the text box red (3).
        QCOMPARE(alice.slot(0).text->property("colour").toInt(), 3);
    }

    void aReceiverThatClosesGivesAConnectionError()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        QTcpServer receiver;
        QVERIFY(receiver.listen(QHostAddress("127.0.0.5"), Installation::peerPort()));
        alice.outbox().openSendSlot(recipient("127.0.0.5"));
        QTRY_VERIFY(receiver.hasPendingConnections());
        // The receiver accepts and closes at once, before any hello. The slot ends in "Connection
        // Error", is freed, and logs nothing.
        receiver.nextPendingConnection()->close();
        QTRY_COMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Connection Error"));
        QVERIFY(alice.outbox().isFree(0));
        QVERIFY(logOf(alice.inst, kAlice).isEmpty());

        // Nobody listening at all ends the same way.
        alice.outbox().openSendSlot(recipient("127.0.0.9"));
        QTRY_COMPARE(alice.slot(1).statusLine->text(), QStringLiteral("Connection Error"));
    }

    void loggingOffLeavesTheSlotsAlone()
    {
        Peer alice(kAlice, "alice", "127.0.0.2", m_server->port());
        Peer bob(kBob, "bob", "127.0.0.3", m_server->port());
        QTRY_VERIFY(alice.t->client->onlineList().model(0).find(kBob));
        alice.doubleClick(kBob);
        QTRY_COMPARE(alice.outbox().slotState(0).mark, 'R');
        // The slot's connection goes straight to bob, so logging off the directory does not stop
        // the message from reaching "Sent OK".
        alice.t->client->mainWindow()->systemMenu()->loginButton()->click();  // Log-off
        alice.type(0, QStringLiteral("still going"));
        alice.pressControlEnter(0);
        QTRY_COMPARE(alice.slot(0).statusLine->text(), QStringLiteral("Sent OK"));
    }
};

QTEST_MAIN(TestOutbox)
#include "tst_outbox.moc"
