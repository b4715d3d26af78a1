#include "clientpeerhost.h"
#include "directorysession.h"
#include "fakes.h"
#include "installation.h"
#include "intake.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "peerprotocol.h"
#include "recordstore.h"
#include "systemmenupage.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString kMe = QStringLiteral("1234567890ALIC");
const QString kBob = QStringLiteral("5555512345BOB@");     // announced at 127.0.0.3
const QString kCarol = QStringLiteral("7777777777CARO");   // announced at 127.0.0.4

// A peer written by hand, connecting from its own loopback address.
struct RawPeer {
    // Binding to a chosen loopback address before connecting lets one machine act as several
    // peers, each seen by the client at its own source address.
    RawPeer(const QString &from, quint16 port)
    {
        socket.bind(QHostAddress(from), 0);
        socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        connected = socket.waitForConnected(5000);
    }
    // Sends and returns what comes back; an empty reply after a short wait when none comes.
    QByteArray exchange(const QByteArray &bytes, int wait = 3000)
    {
        socket.write(bytes);
        socket.flush();
        return replyWithin(wait);
    }
    // Waits in 20 ms steps on readyRead, which spins the event loop the client in this process
    // needs in order to answer. It stops early when the connection ends and returns whatever
    // arrived, possibly nothing.
    QByteArray replyWithin(int wait)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket.bytesAvailable() == 0 && timer.elapsed() < wait && socket.state() == QAbstractSocket::ConnectedState)
            QSignalSpy(&socket, &QTcpSocket::readyRead).wait(20);
        return socket.readAll();
    }
    // Runs the event loop until the client closes the connection or the wait runs out. It returns
    // true only if the socket is no longer connected.
    bool closedByOtherSide(int wait = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < wait)
            QSignalSpy(&socket, &QTcpSocket::disconnected).wait(20);
        return socket.state() != QAbstractSocket::ConnectedState;
    }
    QTcpSocket socket;
    bool connected = false;
};

// Builds a complete message with peer::buildMessage, by default with sound '1' and no URL.
QByteArray z(const QString &from, const QByteArray &text, const QByteArray &url = {}, char sound = '1')
{
    return peer::buildMessage(from.toLatin1(), sound, text, url);
}

struct Receiver {
    // IDs in personal and block become the user's contacts, named P and B. The DND text holds a
    // CRLF, so the C answer is checked with it intact.
    explicit Receiver(int status = 1, const QStringList &personal = {}, const QStringList &block = {})
    {
        UserSettings me;
        me.profile = Profile{"me", "Me", "Mine", "me@x", "c"};
        me.status = status;
        me.dndMessage = QStringLiteral("Busy!\r\nReally.");
        me.awayMessage = QStringLiteral("Out for lunch");
        for (const QString &id : personal)
            me.personal.append(contact(id, QStringLiteral("P")));
        for (const QString &id : block)
            me.block.append(contact(id, QStringLiteral("B")));
        installation.addUser(kMe, me);
        installation.setIni("startup.ini", "general", "bind", "127.0.0.2");
        t = std::make_unique<TestClient>(installation);
        started = t->client->start();
        OnlineList &list = t->client->onlineList();
        list.showConnecting();
        list.showOn();
        announce(kBob, "bob", "127.0.0.3", 2);
        announce(kCarol, "carol", "127.0.0.4", 1);
    }
    void announce(const QString &id, const QString &nick, const QString &address, int status)
    {
        Announcement a;
        a.code = '1';
        a.idCode = id;
        a.status = status;
        a.address = address;
        a.profile = Profile{nick, "N", "L", "e@x", "c"};
        t->client->onlineList().apply(a);
    }
    // Returns -1 when the view has no row for the ID-CODE.
    int icon(const QString &id, int view = OnlineList::OnlineView)
    {
        const OnlineRow *row = t->client->onlineList().model(view).find(id);
        return row ? row->icon : -1;
    }
    // Reads back the user's .icd record file and returns each record's sEvent in stored order.
    QStringList log()
    {
        RecordStore records;
        records.setFile(installation.configPath(kMe + ".icd"));
        QStringList out;
        for (const auto &r : records.list(RecordStore::AllRecords))
            out << r.sEvent;
        return out;
    }
    RawPeer peer(const QString &from) { return RawPeer(from, Installation::peerPort()); }
    MessageQueue &messages() { return t->client->messages(); }

    Installation installation;
    std::unique_ptr<TestClient> t;
    bool started = false;
};

} // namespace

class TestIntake : public QObject
{
    Q_OBJECT

private slots:
    // 1 is echoed as 1. Y with the sender's ID-CODE is answered 2 and queues an incomplete entry
    // with list "0", turns the icon to arriving and saves status 2 in laststatus. The Z message
    // with sound 3 and a URL is answered A and completes that entry.
    void theRoadOfAMessage()
    {
        Receiver r;
        QVERIFY(r.started);
        QVERIFY(r.t->client->intake().isListening());
        QSignalSpy sound(&r.t->client->peerHost(), &ClientPeerHost::messageSoundRequested);
        QSignalSpy flasher(&r.t->client->peerHost(), &ClientPeerHost::flasherStartRequested);
        RawPeer bob = r.peer("127.0.0.3");
        QVERIFY(bob.connected);
        QCOMPARE(bob.exchange("1"), QByteArray("1"));
        QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
        QCOMPARE(r.messages().size(), 1);
        QCOMPARE(r.messages().at(0).idCode, kBob);
        QCOMPARE(r.messages().at(0).list, QStringLiteral("0"));
        QVERIFY(!r.messages().at(0).complete());
        QCOMPARE(r.icon(kBob), int(OnlineList::ArrivingIcon));
        QCOMPARE(r.t->client->onlineList().lastStatus().value(kBob), 2);

        QCOMPARE(bob.exchange(z(kBob, "Hello\r\nthere", "http://example.org/x", '3')), QByteArray("A"));
        QCOMPARE(r.messages().at(0).sound, QStringLiteral("3"));
        QCOMPARE(r.messages().at(0).message, QStringLiteral("Hello\r\nthere"));
        QCOMPARE(r.messages().at(0).reply, QStringLiteral("http://example.org/x"));
        QCOMPARE(r.icon(kBob), int(OnlineList::WaitingIcon));
        QCOMPARE(r.t->client->onlineList().model(0).rowAt(0)->key, kBob);  // moved to the top of what shows
        QCOMPARE(sound.size(), 1);
        QCOMPARE(r.t->sounds->calls.last(), QStringLiteral("play Blip.wav"));
        QCOMPARE(flasher.size(), 1);
        // The record is the sender's ID-CODE, the receiver's ID-CODE and the text, concatenated.
        QCOMPARE(r.log(), QStringList{kBob + kMe + "Hello\r\nthere"});
        // The text is also kept as Lastin under the sender in the user's .lst file.
        QCOMPARE(r.installation.ini(kMe + ".lst", kBob, "Lastin"), QStringLiteral("Hello\r\nthere"));
    }

    // A accepts the message, B and C carry the Away or DND text, and D refuses under Personal List
    // mode. A blocked sender still gets A, but nothing is queued. In these rows the sound plays
    // only when Available, and the flasher starts unless DND.
    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("personalMode");
        QTest::addColumn<bool>("onPersonal");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("modeOnBetween");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<int>("flashes");
        QTest::newRow("Available") << 1 << false << false << false << false << QByteArray("A") << 1 << 1 << 1;
        QTest::newRow("Away") << 2 << false << false << false << false << QByteArray("BOut for lunch") << 1 << 0 << 1;
        QTest::newRow("DND") << 3 << false << false << false << false << QByteArray("CBusy!\r\nReally.") << 1 << 0 << 0;
        QTest::newRow("blocked sender") << 1 << false << false << true << false << QByteArray("A") << 0 << 0 << 0;
        QTest::newRow("Personal List mode, not on it") << 1 << true << false << false << false << QByteArray("D") << 0 << 0 << 0;
        QTest::newRow("Personal List mode, on it") << 1 << true << true << false << false << QByteArray("A") << 1 << 1 << 1;
        QTest::newRow("mode turned on between Y and Z") << 1 << false << false << false << true << QByteArray("D") << 0 << 0 << 0;
    }
    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, personalMode);
        QFETCH(bool, onPersonal);
        QFETCH(bool, blocked);
        QFETCH(bool, modeOnBetween);
        QFETCH(QByteArray, answer);
        QFETCH(int, queued);
        QFETCH(int, sounds);
        QFETCH(int, flashes);
        Receiver r(status, onPersonal ? QStringList{kBob} : QStringList{}, blocked ? QStringList{kBob} : QStringList{});
        r.t->client->mainWindow()->personalModeBox()->setChecked(personalMode);
        QSignalSpy sound(&r.t->client->peerHost(), &ClientPeerHost::messageSoundRequested);
        QSignalSpy flasher(&r.t->client->peerHost(), &ClientPeerHost::flasherStartRequested);
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("1"), QByteArray("1"));
        QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
        // The mode is turned on after Y, so the refusal shows the check is made when the Z
        // arrives.
        if (modeOnBetween)
            r.t->client->mainWindow()->personalModeBox()->setChecked(true);
        QCOMPARE(bob.exchange(z(kBob, "hi")), answer);
        QCOMPARE(int(r.messages().size()), queued);
        QCOMPARE(sound.size(), sounds);
        QCOMPARE(flasher.size(), flashes);
        QCOMPARE(r.log().size(), queued);
        // When nothing is queued, the arriving icon gives way to status 2 and laststatus forgets
        // the sender.
        QCOMPARE(r.icon(kBob), queued ? int(OnlineList::WaitingIcon) : 2);  // withdrawn: the status is back
        QCOMPARE(r.t->client->onlineList().lastStatus().contains(kBob), queued > 0);
        // No dialogue is left half accepted in any outcome.
        QVERIFY(r.t->client->intake().acceptance().isEmpty());
    }

    void aSenderMustBeWhereTheServerSaysItIs_data()
    {
        QTest::addColumn<QString>("named");
        QTest::newRow("another user's ID-CODE") << kBob;  // bob is announced at 127.0.0.3
        QTest::newRow("a user who is not online") << QStringLiteral("9999999999NONE");
    }
    void aSenderMustBeWhereTheServerSaysItIs()
    {
        QFETCH(QString, named);
        Receiver r;
        RawPeer impostor = r.peer("127.0.0.4");  // carol's address
        QCOMPARE(impostor.exchange("1"), QByteArray("1"));
        QCOMPARE(impostor.exchange("Y" + named.toLatin1()), QByteArray("2"));
        QCOMPARE(impostor.exchange(z(named, "fake")), QByteArray("A"));
        QCOMPARE(impostor.exchange("A" + named.toLatin1()), QByteArray("8"));
        QVERIFY(r.messages().isEmpty());
        QVERIFY(r.t->client->requests().isEmpty());
        QVERIFY(r.log().isEmpty());
        QCOMPARE(r.icon(kBob), 2);
    }

    void oneConnectionPerAddressAndNumbersReused()
    {
        Receiver r;
        RawPeer first = r.peer("127.0.0.3");
        QTRY_COMPARE(r.t->client->intake().instances().value("127.0.0.3"), 1);
        RawPeer second = r.peer("127.0.0.3");
        QVERIFY(second.closedByOtherSide());
        QCOMPARE(first.exchange("1"), QByteArray("1"));

        RawPeer c = r.peer("127.0.0.4");
        RawPeer d = r.peer("127.0.0.5");
        QTRY_COMPARE(r.t->client->intake().instances().size(), 3);
        QCOMPARE(r.t->client->intake().instances().value("127.0.0.5"), 3);
        c.socket.abort();
        QTRY_COMPARE(r.t->client->intake().instances().size(), 2);
        QCOMPARE(r.t->client->intake().freeInstance(), 2);
        RawPeer e = r.peer("127.0.0.6");
        QTRY_COMPARE(r.t->client->intake().instances().value("127.0.0.6"), 2);
    }

    // As the rows show, the ID-CODE is followed by the sound code, the count of length digits, the
    // length and the text. So "112hi" means sound 1, one digit, length 2, "hi".
    void malformedInputEndsOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Z without Y") << z(kBob, "hi");
        QTest::newRow("digit count not a number") << QByteArray("Z") + kBob.toLatin1() + "1x2hi";
        QTest::newRow("length not a number") << QByteArray("Z") + kBob.toLatin1() + "11xhi";
        QTest::newRow("sound code not a number") << QByteArray("Z") + kBob.toLatin1() + "x12hi";
        QTest::newRow("request field without a request") << QByteArray("Cbob");
        // A megabyte after Z never forms a complete message, and the connection is ended like the
        // other rows.
        QTest::newRow("1 MiB of junk") << QByteArray("Z") + QByteArray(1024 * 1024, '9');
    }
    // Only the offending connection is closed, without a prompt, and another dialogue already past
    // Y finishes normally.
    void malformedInputEndsOnlyThatConnection()
    {
        QFETCH(QByteArray, bytes);
        Receiver r;
        RawPeer carol = r.peer("127.0.0.4");
        QCOMPARE(carol.exchange("1"), QByteArray("1"));
        QCOMPARE(carol.exchange("Y" + kCarol.toLatin1()), QByteArray("2"));

        RawPeer bob = r.peer("127.0.0.3");
        bob.socket.write(bytes);
        QVERIFY(bob.closedByOtherSide());
        QVERIFY(r.t->prompter->shown.isEmpty());
        // The other dialogue finishes.
        QCOMPARE(carol.exchange(z(kCarol, "still here")), QByteArray("A"));
        QCOMPARE(r.messages().size(), 1);
        QCOMPARE(r.messages().at(0).message, QStringLiteral("still here"));
    }

    // An unknown code gets no answer and the connection stays open for the next code.
    void unknownCodesAreIgnored()
    {
        Receiver r;
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("Qwhatever", 300), QByteArray());
        QCOMPARE(bob.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(bob.exchange("1"), QByteArray("1"));
    }

    void aMessageInTwoWrites_data()
    {
        QTest::addColumn<int>("cut");  // counted from the end of the text; negative: inside it
        QTest::newRow("inside the counted part") << -20;
        QTest::newRow("between text and URL") << 0;
        QTest::newRow("inside the URL") << 6;
    }
    // The message is split at "http" plus cut: -20 falls inside the 40-character text, 0 right
    // before the URL, and 6 inside it. LowDelay keeps the two writes in separate segments, so the
    // intake has to join partial input.
    void aMessageInTwoWrites()
    {
        QFETCH(int, cut);
        Receiver r;
        RawPeer bob = r.peer("127.0.0.3");
        bob.socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);  // two writes, two segments at once
        QCOMPARE(bob.exchange("1"), QByteArray("1"));
        QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
        const QByteArray text(40, 't');
        const QByteArray message = z(kBob, text, "http://example.org/page");
        const qsizetype at = message.indexOf("http") + cut;
        bob.socket.write(message.left(at));
        bob.socket.flush();
        bob.socket.write(message.mid(at));
        bob.socket.flush();
        QCOMPARE(bob.replyWithin(3000), QByteArray("A"));
        QCOMPARE(r.messages().at(0).message, QString::fromLatin1(text));
        // Only a cut at or before the start of the URL also checks the URL.
        if (cut <= 0)
            QCOMPARE(r.messages().at(0).reply, QStringLiteral("http://example.org/page"));
    }

    void notAvailableFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("Away") << 2 << QByteArray("Out for lunch");
        QTest::newRow("DND") << 3 << QByteArray("Busy!\r\nReally.");
        QTest::newRow("Available") << 1 << QByteArray();
    }
    // Code 2 alone fetches the not-available text: the Away or DND message unchanged, or nothing
    // at all when Available.
    void notAvailableFetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        Receiver r(status);
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("2", answer.isEmpty() ? 300 : 3000), answer);
    }

    // Code 3 is answered 1, A with the ID-CODE gets 2, and fields B to G get 3 to 8 in turn. The
    // last field completes the request, plays the request sound and stores one row with the
    // observed address.
    void additionRequest()
    {
        Receiver r;
        QSignalSpy complete(&r.t->client->peerHost(), &ClientPeerHost::additionRequestCompleted);
        QSignalSpy sound(&r.t->client->peerHost(), &ClientPeerHost::requestSoundRequested);
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("3"), QByteArray("1"));
        QCOMPARE(bob.exchange("A" + kBob.toLatin1()), QByteArray("2"));
        const QList<QByteArray> fields{"Bplease add me", "Cbob", "DBob", "EBobson", "Fbob@x", "Ghello"};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(bob.exchange(fields[i]), QByteArray::number(3 + i));
        QCOMPARE(complete.size(), 1);
        QCOMPARE(sound.size(), 1);
        QCOMPARE(r.t->sounds->calls.last(), QStringLiteral("play HVY_VOLT.wav"));
        RequestTable &requests = r.t->client->requests();
        QCOMPARE(requests.size(), 1);
        const RequestTable::Row &row = requests.at(0);
        QCOMPARE(row.address, QStringLiteral("127.0.0.3"));
        QCOMPARE(row.idCode, kBob);
        QCOMPARE(QStringList({row.message, row.nick, row.name, row.last, row.email, row.comment}),
                 (QStringList{"please add me", "bob", "Bob", "Bobson", "bob@x", "hello"}));

        // A second request while the first waits: "2", then the connection is closed.
        bob.socket.abort();
        // Waits until the first connection is gone, so that the next one from the same address is
        // accepted.
        QTRY_VERIFY(r.t->client->intake().instances().isEmpty());
        RawPeer again = r.peer("127.0.0.3");
        QCOMPARE(again.exchange("3"), QByteArray("1"));
        QCOMPARE(again.exchange("A" + kBob.toLatin1()), QByteArray("2"));
        QVERIFY(again.closedByOtherSide());
        QCOMPARE(requests.size(), 1);
    }

    // A blocked requester is answered 8 after A, and no request is stored.
    void blockedRequesterGetsEight()
    {
        Receiver r(1, {}, {kBob});
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("3"), QByteArray("1"));
        QCOMPARE(bob.exchange("A" + kBob.toLatin1()), QByteArray("8"));
        QVERIFY(r.t->client->requests().isEmpty());
    }

    // The sender is on the personal list, so its row also shows in the personal view. When it
    // drops after Y, the incomplete entry is removed and both views show status 2 again.
    void aSenderThatLeavesAfterYLeavesNothing()
    {
        Receiver r(1, {kBob});
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
        QCOMPARE(r.icon(kBob, OnlineList::PersonalView), int(OnlineList::ArrivingIcon));
        bob.socket.abort();
        QTRY_VERIFY(r.messages().isEmpty());
        QCOMPARE(r.icon(kBob), 2);
        QCOMPARE(r.icon(kBob, OnlineList::PersonalView), 2);
        QVERIFY(!r.t->client->onlineList().lastStatus().contains(kBob));
        QVERIFY(r.t->client->intake().acceptance().isEmpty());
    }

    // Two dialogues in turn from the same peer queue two messages, and the icon stays waiting.
    void twoMessagesFromOneSender()
    {
        Receiver r;
        for (const QByteArray text : {QByteArray("first"), QByteArray("second")}) {
            RawPeer bob = r.peer("127.0.0.3");
            QCOMPARE(bob.exchange("1"), QByteArray("1"));
            QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
            QCOMPARE(bob.exchange(z(kBob, text)), QByteArray("A"));
            bob.socket.disconnectFromHost();
            QTRY_VERIFY(r.t->client->intake().instances().isEmpty());
        }
        QCOMPARE(r.messages().size(), 2);
        QCOMPARE(r.messages().at(1).message, QStringLiteral("second"));
        QCOMPARE(r.t->client->onlineList().lastStatus().value(kBob), 2);  // kept from the first
        QCOMPARE(r.icon(kBob), int(OnlineList::WaitingIcon));
    }

    void theSendersRowMovesUpUnlessSorted_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("unsorted: to the top") << false;
        QTest::newRow("sorted: stays in order") << true;
    }
    // The online view lists kBob, then kCarol. A message from kCarol moves its row to the top
    // unless the list is sorted by nickname, where it stays second.
    void theSendersRowMovesUpUnlessSorted()
    {
        QFETCH(bool, sorted);
        Receiver r;
        if (sorted)
            r.t->client->onlineList().sortBy(OnlineListModel::Nickname);
        const OnlineListModel &view = r.t->client->onlineList().model(OnlineList::OnlineView);
        QCOMPARE(view.rowAt(1)->key, kCarol);
        RawPeer carol = r.peer("127.0.0.4");
        QCOMPARE(carol.exchange("Y" + kCarol.toLatin1()), QByteArray("2"));
        QCOMPARE(carol.exchange(z(kCarol, "hi")), QByteArray("A"));
        QCOMPARE(view.rowAt(sorted ? 1 : 0)->key, kCarol);
        QCOMPARE(view.rowCount(), 2);
        QCOMPARE(r.icon(kCarol), int(OnlineList::WaitingIcon));
    }

    // A second client on the same address and port still starts, but its intake does not listen.
    // It shows one critical prompt naming the port and address, and the first client is
    // unaffected.
    void aPeerPortInUseIsReported()
    {
        Receiver first;
        Receiver second;  // the same address and port
        QVERIFY(second.started);
        QVERIFY(!second.t->client->intake().isListening());
        QCOMPARE(second.t->prompter->shown.size(), 1);
        const Prompter::Box &box = second.t->prompter->shown.first();
        QCOMPARE(box.icon, Prompter::Icon::Critical);
        QVERIFY2(box.text.contains(QStringLiteral("port %1 of 127.0.0.2").arg(Installation::peerPort())), qPrintable(box.text));
        QVERIFY(first.t->prompter->shown.isEmpty());
        QVERIFY(first.t->client->intake().isListening());
    }

    // Logging off closes every peer connection and clears instances and half-accepted dialogues,
    // but the intake keeps listening.
    void logOffClosesEveryIncomingConnection()
    {
        Receiver r;
        RawPeer bob = r.peer("127.0.0.3");
        QCOMPARE(bob.exchange("Y" + kBob.toLatin1()), QByteArray("2"));
        r.t->client->session().enter(DirectorySession::State::Off);
        QVERIFY(bob.closedByOtherSide());
        QVERIFY(r.t->client->intake().instances().isEmpty());
        QVERIFY(r.t->client->intake().acceptance().isEmpty());
        QVERIFY(r.messages().isEmpty());
        QVERIFY(r.t->client->intake().isListening());
    }
};

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
