/*
 * Runs a DirectoryServer in the test process and talks to it through RawClient, which writes
 * requests with the protocol builders and reads announcements back with measureAnnouncement and
 * split. Each client binds its own loopback address, so the server sees distinct peer addresses.
 * The tests check those addresses against what the server announces, the same-id rule and the log.
 * A new server listens on a free local port before every test, and its log lines collect in m_log.
 * Because the server shares the thread, every wait here runs the event loop so the server can
 * accept, read and write.
 */
#include "directoryserver.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

using namespace directory;

namespace {

// An announcement as received, owning its bytes.
struct Received {
    char code = 0;
    QList<QByteArray> fields;
    char status = 0;
    QByteArray idCode;

    // Copies every view, because the Message points into the client's StreamBuffer, which
    // consume() then moves past.
    static Received from(const Message &m)
    {
        Received r{m.code, {}, m.status, m.idCode.toByteArray()};
        for (int i = 0; i < m.fieldCount; ++i)
            r.fields.append(m.fields[i].toByteArray());
        return r;
    }
};

// A client of the directory written by hand, from its own loopback address.
class RawClient
{
public:
    RawClient(const QString &localAddress, quint16 serverPort)
    {
        // Port 0 lets the system pick the local port; only the source address is fixed.
        socket.bind(QHostAddress(localAddress), 0);
        socket.connectToHost(QHostAddress::LocalHost, serverPort);
        // connected stays false if the connection is not made within five seconds, and tests check
        // it.
        connected = socket.waitForConnected(5000);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // flush pushes the bytes out now instead of at the next event-loop pass.
        socket.flush();
    }
    void login(const QByteArray &nick, const QByteArray &idCode, char status = '1',
               const QByteArray &claimedAddress = "10.9.9.9")
    {
        // The claimed address goes into the sixth field; the server announces the address it saw
        // instead.
        send(directory::login({nick, "Name", "Last", "mail@x", "comment", claimedAddress}, status, idCode));
    }

    // Waits until `count` announcements arrived in all; returns them all.
    QList<Received> take(int count, int timeout = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QSignalSpy arrived(&socket, &QTcpSocket::readyRead);
        // Counts are cumulative: received keeps everything since construction, so take(3) after
        // take(1) waits for two more and returns all three. On timeout it returns fewer, and
        // callers check the size.
        while (received.size() < count && timer.elapsed() < timeout) {
            if (!socket.bytesAvailable())
                arrived.wait(50);  // the server in this process needs the event loop
            buffer.append(socket.readAll());
            for (;;) {
                const Measure m = measureAnnouncement(buffer.pending(), 4096);
                if (m.result != Measure::Complete)
                    break;
                // Only the measured bytes are split, so a partial announcement behind them stays
                // in the buffer.
                received.append(Received::from(*split(buffer.pending().first(m.length))));
                buffer.consume(m.length);
            }
        }
        return received;
    }
    // True when nothing more than `count` announcements arrives for a while.
    bool quietAfter(int count) { return take(count + 1, 300).size() == count; }

    bool closedByServer(int timeout = 5000)
    {
        QSignalSpy gone(&socket, &QTcpSocket::disconnected);
        // The state is checked before and after the wait, because the socket may already be
        // unconnected before the spy exists.
        return socket.state() == QAbstractSocket::UnconnectedState || gone.wait(timeout)
            || socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket socket;
    StreamBuffer buffer;
    QList<Received> received;
    bool connected = false;
};

QByteArray id(char c)
{
    // A 14-character id code: id('1') is "1111111111ABCD", the form seen in the logged lines
    // below.
    return QByteArray(10, c) + "ABCD";
}

} // namespace

class TestDirectoryServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DirectoryServer> m_server;
    QStringList m_log;
    quint16 port() const { return m_server->port(); }

private slots:
    // Runs before each test function, replacing the previous server and clearing the collected
    // log.
    void init()
    {
        m_server = std::make_unique<DirectoryServer>();
        m_log.clear();
        m_server->setLog([this](const QString &line) { m_log << line; });
        // Port 0: any free port on the local host; port() reads back the one chosen.
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }

    void clientsAnnounceEachOther()
    {
        RawClient a("127.0.0.2", port());
        RawClient b("127.0.0.3", port());
        RawClient c("127.0.0.4", port());
        QVERIFY(a.connected && b.connected && c.connected);
        a.login("alice", id('1'), '2');
        // Waiting for each login to be counted fixes the order in which the server sees them, and
        // the announcement order below relies on it.
        QTRY_COMPARE(m_server->onlineCount(), 1);
        b.login("bob", id('2'));
        QTRY_COMPARE(m_server->onlineCount(), 2);
        c.login("carol", id('3'), '3');

        // The newcomer gets everyone online; everyone else gets the newcomer.
        const auto forA = a.take(2);
        QCOMPARE(forA.size(), 2);
        QCOMPARE(forA[0].idCode, id('2'));
        QCOMPARE(forA[1].idCode, id('3'));
        const auto forC = c.take(2);
        QCOMPARE(forC.size(), 2);
        QCOMPARE(forC[0].code, '1');
        QCOMPARE(forC[0].fields, (QList<QByteArray>{"alice", "Name", "Last", "mail@x", "comment", "127.0.0.2"}));
        QCOMPARE(forC[0].status, '2');
        QCOMPARE(forC[1].fields.last(), QByteArray("127.0.0.3"));  // what the server saw, not what bob claimed
        // Waits 300 ms for a third announcement that must not come.
        QVERIFY(a.quietAfter(2));  // nothing of its own echoed back
        QCOMPARE(b.take(2).size(), 2);
        QVERIFY(m_log.first().startsWith(QLatin1String("login 1111111111ABCD alice from 127.0.0.2")));
    }

    void statusChangesAndLeaving()
    {
        RawClient a("127.0.0.2", port());
        RawClient b("127.0.0.3", port());
        a.login("alice", id('1'));
        QTRY_COMPARE(m_server->onlineCount(), 1);
        b.login("bob", id('2'));
        QCOMPARE(a.take(1).size(), 1);
        QCOMPARE(b.take(1).size(), 1);

        b.send(statusChange("10.1.1.1", '3', id('2')));
        b.send(keepAlive("10.1.1.1"));
        // Cumulative: forA[0] is bob's login and forA[1] his status change.
        auto forA = a.take(2);
        QCOMPARE(forA[1].code, '2');
        QCOMPARE(forA[1].fields, QList<QByteArray>{"127.0.0.3"});
        QCOMPARE(forA[1].status, '3');
        QCOMPARE(forA[1].idCode, id('2'));
        // b has only alice's login: neither its own status change nor its keep-alive comes back.
        QVERIFY(b.quietAfter(1));

        // A newcomer sees the changed status.
        RawClient c("127.0.0.4", port());
        c.login("carol", id('3'));
        const auto forC = c.take(2);
        QCOMPARE(forC.size(), 2);
        QCOMPARE(forC[1].status, '3');

        b.socket.disconnectFromHost();
        // a now has four: bob's login, his status change, carol's login, and his logoff, which
        // still carries status 3.
        forA = a.take(4);
        QCOMPARE(forA.size(), 4);
        QCOMPARE(forA[3].code, '3');
        QCOMPARE(forA[3].idCode, id('2'));
        QCOMPARE(forA[3].status, '3');
        // alice and carol remain.
        QTRY_COMPARE(m_server->onlineCount(), 2);
    }

    void idleClientsAreDropped()
    {
        // A logged-in client that stays silent for 400 ms is dropped.
        m_server->setIdleTimeout(400);
        RawClient a("127.0.0.2", port());
        RawClient b("127.0.0.3", port());
        a.login("alice", id('1'));
        QTRY_COMPARE(m_server->onlineCount(), 1);
        b.login("bob", id('2'));
        QCOMPARE(a.take(1).size(), 1);
        // a keeps itself alive, b says nothing more.
        QElapsedTimer timer;
        timer.start();
        QSignalSpy gone(&b.socket, &QTcpSocket::disconnected);
        // a sends a keep-alive about every 100 ms, well inside the 400 ms limit, until b is cut
        // off or five seconds pass.
        while (b.socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
            a.send(keepAlive("x"));
            gone.wait(100);
        }
        QVERIFY(b.closedByServer());
        // bob's login and then his logoff.
        const auto forA = a.take(2);
        QCOMPARE(forA.size(), 2);
        QCOMPARE(forA[1].code, '3');
        QCOMPARE(m_server->onlineCount(), 1);
        QVERIFY(m_log.last().contains(QLatin1String("idle")));
    }

    void sameIdCode()
    {
        RawClient watcher("127.0.0.5", port());
        watcher.login("watcher", id('9'));
        QTRY_COMPARE(m_server->onlineCount(), 1);

        RawClient first("127.0.0.2", port());
        first.login("alice", id('1'));
        QCOMPARE(watcher.take(1).size(), 1);

        // From another address: refused, nothing announced.
        RawClient impostor("127.0.0.3", port());
        impostor.login("mallory", id('1'));
        QVERIFY(impostor.closedByServer());
        QVERIFY(watcher.quietAfter(1));
        QCOMPARE(first.socket.state(), QAbstractSocket::ConnectedState);

        // From the same address: a client that restarted replaces its old connection.
        RawClient restarted("127.0.0.2", port());
        restarted.login("alice2", id('1'));
        QVERIFY(first.closedByServer());
        // The watcher sees first's login, its logoff as the old connection is replaced, and then
        // restarted's login.
        const auto seen = watcher.take(3);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1].code, '3');
        QCOMPARE(seen[2].code, '1');
        QCOMPARE(seen[2].fields.first(), QByteArray("alice2"));
        // The watcher and the restarted alice.
        QCOMPARE(m_server->onlineCount(), 2);
    }

    void badClients_data()
    {
        QTest::addColumn<QByteArray>("before");  // sent before a valid login; empty: none
        QTest::addColumn<QByteArray>("after");   // sent after the login
        // ok is a valid login that the bad client, already online, sends a second time.
        const QByteArray ok = login({"bad", "n", "l", "e", "c", "1.2.3.4"}, '1', id('7'));
        QTest::newRow("unknown code") << QByteArray("9zzzzzzzzzzzzzzz") << QByteArray();
        QTest::newRow("count not a digit") << QByteArray("1x11111111111") << QByteArray();
        QTest::newRow("status change before login") << statusChange("1.2.3.4", '2', id('7')) << QByteArray();
        QTest::newRow("keep-alive before login") << keepAlive("1.2.3.4") << QByteArray();
        // In this row and the next three, the named field length or status digit is the only flaw
        // in the login.
        QTest::newRow("nickname of 21") << login({QByteArray(21, 'n'), "n", "l", "e", "c", "1.2.3.4"}, '1', id('7')) << QByteArray();
        QTest::newRow("comment of 100") << login({"n", "n", "l", "e", QByteArray(100, 'c'), "1.2.3.4"}, '1', id('7')) << QByteArray();
        QTest::newRow("address of 16") << login({"n", "n", "l", "e", "c", QByteArray(16, '1')}, '1', id('7')) << QByteArray();
        QTest::newRow("status digit 7") << login({"n", "n", "l", "e", "c", "1.2.3.4"}, '7', id('7')) << QByteArray();
        // A login header followed by 5000 bytes that never make up a complete message.
        QTest::newRow("5 KiB without an end") << QByteArray("1299") + QByteArray(5000, 'x') << QByteArray();
        QTest::newRow("second login") << QByteArray() << ok;
        QTest::newRow("status change for another user") << QByteArray() << statusChange("1.2.3.4", '2', id('1'));
        QTest::newRow("logoff code from a client") << QByteArray() << logoff("1.2.3.4", '2', id('7'));
        // Code 2 with a digit count of 4 announces a field of 5000 bytes.
        QTest::newRow("announcement too long") << QByteArray() << QByteArray("245000");
    }
    void badClients()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        RawClient good("127.0.0.2", port());
        RawClient watcher("127.0.0.3", port());
        good.login("good", id('1'));
        QTRY_COMPARE(m_server->onlineCount(), 1);
        watcher.login("watcher", id('2'));
        QCOMPARE(good.take(1).size(), 1);

        RawClient bad("127.0.0.4", port());
        // With before empty, the bad client first logs in validly and then sends after. Otherwise
        // it sends before with no login at all.
        if (before.isEmpty()) {
            bad.login("bad", id('7'));
            // Cumulative: watcher's login and then bad's.
            QCOMPARE(good.take(2).size(), 2);
            bad.send(after);
        } else {
            bad.send(before);
        }
        QVERIFY(bad.closedByServer());
        // Only good and watcher stay connected; a client that never logged in shows only in
        // connectionCount, never in onlineCount.
        QTRY_COMPARE(m_server->connectionCount(), 2);
        QCOMPARE(m_server->onlineCount(), 2);
        if (!before.isEmpty())
            QVERIFY(good.quietAfter(1));  // never online, so never announced

        // The others go on as before.
        watcher.send(statusChange("x", '2', id('2')));
        // With the bad client online, good sees watcher, bad's login, bad's logoff and the status
        // change (4). Otherwise it sees watcher and the status change (2).
        const auto seen = good.take(before.isEmpty() ? 4 : 2);
        QCOMPARE(seen.last().code, '2');
        QCOMPARE(seen.last().idCode, id('2'));
        if (before.isEmpty())
            QCOMPARE(seen[2].code, '3');  // the bad client was online and left
    }

    void slowConsumerIsDropped()
    {
        RawClient slow("127.0.0.2", port());
        // A 4096-byte receive buffer and no reads make the server's outgoing data to slow pile up.
        slow.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        slow.login("slow", id('1'));
        QTRY_COMPARE(m_server->onlineCount(), 1);
        RawClient talker("127.0.0.3", port());
        talker.login("talker", id('2'));
        QTRY_COMPARE(m_server->onlineCount(), 2);
        // Far more than a full list and the slack, which the slow client never reads.
        const QByteArray change = statusChange("x", '2', id('2')) + statusChange("x", '1', id('2'));
        for (int i = 0; i < 20 && m_server->onlineCount() == 2; ++i) {
            talker.send(change.repeated(20000));
            QTest::qWait(50);
        }
        QTRY_COMPARE(m_server->onlineCount(), 1);
        QVERIFY(m_log.contains(QStringLiteral("logoff 1111111111ABCD (too far behind)")));
        // Only the lagging client is cut off; the sender stays connected.
        QCOMPARE(talker.socket.state(), QAbstractSocket::ConnectedState);
    }

    void runsAsAProgram()
    {
        // Gets a free port from the system, then frees it for the program to take.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 freePort = probe.serverPort();
        probe.close();

        QProcess process;
        // KESTREL_DIRECTORY_PROGRAM is a path built into the test.
        process.start(QStringLiteral(KESTREL_DIRECTORY_PROGRAM),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(freePort)});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        // Standard error is gathered across polls, because "listening" may arrive over more than
        // one read.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardError()).contains("listening"), 5000);
        {
            // Both clients leave scope, and so disconnect, before the program is stopped.
            RawClient a("127.0.0.2", freePort);
            RawClient b("127.0.0.3", freePort);
            a.login("alice", id('1'));
            // The program runs in another process, so onlineCount cannot be polled; this pause is
            // what orders the two logins.
            QTest::qWait(100);
            b.login("bob", id('2'));
            QCOMPARE(a.take(1).size(), 1);
            // value(0) gives an empty Received rather than failing if nothing came in time.
            QCOMPARE(b.take(1).value(0).fields.first(), QByteArray("alice"));
        }
        ::kill(pid_t(process.processId()), SIGTERM);
        // After SIGTERM the program must finish within five seconds, normally and with exit code
        // 0.
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QProcess help;
        help.start(QStringLiteral(KESTREL_DIRECTORY_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(5000));
        QVERIFY(help.readAllStandardOutput().contains("--listen"));
    }
};

// GUILESS provides a QCoreApplication, whose event loop the sockets and the in-process server
// need.
QTEST_GUILESS_MAIN(TestDirectoryServer)
#include "tst_directoryserver.moc"
