/*
 * Runs the client's directory session end to end: login, keep-alive, status changes, log-off,
 * reassembly of announcements, rejection of malformed input, error boxes, route loss and the
 * reconnect countdown. Each test builds a LoggedClient, whose installation holds one registered
 * user bound to its own loopback address. The client points at a RawServer, where the test reads
 * and writes the protocol bytes itself, at a DirectoryServer object, or at a separately started
 * server program. Announcements reach the client's RecordingSink and prompts are captured by the
 * fake prompter. Assertions look at these and at the session state, the system menu page and the
 * reconnect dialog. Each test builds its own client and, where it needs one, its own server, so no
 * test depends on another.
 */
#include "directoryprotocol.h"
#include "directoryserver.h"
#include "directorysession.h"
#include "fakes.h"
#include "installation.h"
#include "mainwindow.h"
#include "reconnectdialog.h"
#include "systemmenupage.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace {

// ID codes of the two test users; tests compare them with the idCode of each announcement and pass
// them Latin-1 encoded to the protocol builders.
const QString kAlice = QStringLiteral("1234567890ALIC");
const QString kBob = QStringLiteral("5555512345BOB@");

UserSettings user(const QString &nick, int status = 1)
{
    UserSettings s;
    s.profile = Profile{nick, nick + "Name", nick + "Last", nick + "@example.org", nick + " comment"};
    s.status = status;
    s.dndMessage = QStringLiteral("d");
    s.awayMessage = QStringLiteral("a");
    return s;
}

// A registered user on its own loopback address, pointed at a server port.
struct LoggedClient {
    // The user and the ini keys are written before TestClient is built, because the client reads
    // the installation when it starts. The bind address is the local address the client connects
    // from, which the first test checks on the server side.
    LoggedClient(const QString &idCode, const QString &nick, const QString &bind, quint16 serverPort, int status = 1)
    {
        installation.addUser(idCode, user(nick, status));
        installation.setIni("startup.ini", "general", "bind", bind);
        installation.setIni("startup.ini", "general", "port", QString::number(serverPort));
        t = std::make_unique<TestClient>(installation);
        // The result is stored rather than verified so the constructor cannot abort a test; tests
        // that care check started themselves.
        started = t->client->start();
        // From here on the session hands announcements to sink, whose applied and arrivals the
        // tests inspect.
        t->client->session().setSink(&sink);
    }
    DirectorySession &session() { return t->client->session(); }
    SystemMenuPage *page() { return t->client->mainWindow()->systemMenu(); }
    // The same button reads "Log-off" while connecting or on, so a second call logs off.
    void login() { page()->loginButton()->click(); }

    // Declared before t so the installation exists when the client is built from it.
    Installation installation;
    std::unique_ptr<TestClient> t;
    RecordingSink sink;
    bool started = false;
};

// A directory server written by hand: the test holds the server side of the connection.
struct RawServer {
    // Port 0 lets the system choose a free port, read back through serverPort().
    RawServer() { server.listen(QHostAddress::LocalHost, 0); }
    // Waits up to 5 s for the client's connection and returns nullptr on timeout, which callers
    // catch with QVERIFY.
    QTcpSocket *accept()
    {
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
            return nullptr;
        return server.nextPendingConnection();
    }
    QTcpServer server;
};

// Collects bytes until at least size have arrived or 5 s have passed. It can return more than size
// if more was sent, or fewer on timeout, so the following comparison fails instead of hanging.
QByteArray readUntil(QTcpSocket *socket, qsizetype size)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < size && timer.elapsed() < 5000) {
        // Waits on readyRead only when nothing is buffered; the 50 ms wait runs the event loop so
        // both the socket and the client make progress.
        if (!socket->bytesAvailable())
            QSignalSpy(socket, &QTcpSocket::readyRead).wait(50);
        got += socket->readAll();
    }
    return got;
}

// The state label keeps the file name of the image it shows in its "picture" property.
QString picture(SystemMenuPage *page)
{
    return page->serverStatePicture()->property("picture").toString();
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Follows one full session against a hand-written server: Connecting, On, keep-alive, status
    // change, then log-off.
    void loginKeepAliveStatusAndLogOff()
    {
        RawServer raw;
        LoggedClient c(kAlice, "alice", "127.0.0.2", raw.server.serverPort(), 2);
        QVERIFY(c.started);
        // Before login the page shows the off picture.
        QCOMPARE(picture(c.page()), QStringLiteral("seroff.bmp"));
        c.login();
        QCOMPARE(c.session().state(), DirectorySession::State::Connecting);
        QCOMPARE(picture(c.page()), QStringLiteral("serconnecting.bmp"));
        QCOMPARE(c.page()->loginButton()->text(), QStringLiteral("Log-off"));
        // If this tick sent anything, the first bytes read below would not be exactly the login
        // message.
        c.session().keepAliveTick();  // not connected yet: nothing is sent

        QTcpSocket *server = raw.accept();
        QVERIFY(server);
        QCOMPARE(server->peerAddress().toString(), QStringLiteral("127.0.0.2"));
        // The status is sent as the character '2', matching the status 2 given to LoggedClient,
        // and the bind address travels inside the login.
        const QByteArray expectedLogin = directory::login(
            {"alice", "aliceName", "aliceLast", "alice@example.org", "alice comment", "127.0.0.2"}, '2', kAlice.toLatin1());
        // readUntil runs the event loop, so by the time the login bytes arrive the client has
        // handled the connection and switched to On.
        QCOMPARE(readUntil(server, expectedLogin.size()), expectedLogin);
        QCOMPARE(c.session().state(), DirectorySession::State::On);
        QVERIFY(c.session().isOn());
        QCOMPARE(picture(c.page()), QStringLiteral("seron.bmp"));
        // Once On, tries is back to zero, reconnect is enabled and keep-alives are scheduled every
        // 20000 ms.
        QCOMPARE(c.session().tries(), 0);
        QVERIFY(c.session().reconnect());
        QCOMPARE(c.session().keepAliveTimer().interval(), 20000);
        QVERIFY(c.session().keepAliveTimer().isActive());

        c.session().keepAliveTick();
        // The byte count to wait for is the length of the expected message for this address and ID
        // code.
        QCOMPARE(readUntil(server, 12), directory::keepAlive("127.0.0.2"));
        c.session().sendStatusChange(3);
        QCOMPARE(readUntil(server, 27), directory::statusChange("127.0.0.2", '3', kAlice.toLatin1()));

        // Log-off closes the socket, so the server side sees the disconnect.
        c.login();  // Log-off
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
        QCOMPARE(picture(c.page()), QStringLiteral("seroff.bmp"));
        QCOMPARE(c.page()->loginButton()->text(), QStringLiteral("Login"));
        QTRY_COMPARE(server->state(), QAbstractSocket::UnconnectedState);
        // After log-off, ticks and status changes send nothing. A log-off the user asked for shows
        // neither a prompt nor a reconnect dialog.
        c.session().keepAliveTick();
        c.session().sendStatusChange(1);
        QCOMPARE(server->readAll(), QByteArray());
        QVERIFY(c.t->prompter->shown.isEmpty());
        QVERIFY(!c.session().reconnectDialog());
    }

    // Three messages go out in one write with the third cut after 20 bytes. The two whole ones
    // must be applied at once and the tail kept until the rest arrives.
    void announcementsAreReassembled()
    {
        RawServer raw;
        LoggedClient c(kAlice, "alice", "127.0.0.2", raw.server.serverPort());
        c.login();
        QTcpSocket *server = raw.accept();
        QVERIFY(server);
        QTRY_COMPARE(c.session().state(), DirectorySession::State::On);

        // The byte 0xE9 in the first name is expected back as U+00E9, so the session decodes
        // Latin-1.
        const QByteArray first = directory::login({"bob", "B\xe9", "", "b@x", "twelve chars", "127.0.0.3"}, '3', "5555512345BOB@");
        const QByteArray second = directory::statusChange("127.0.0.3", '1', "5555512345BOB@");
        const QByteArray third = directory::logoff("127.0.0.3", '1', "5555512345BOB@");
        server->write(first + second + third.left(20));
        QTRY_COMPARE(c.sink.applied.size(), 2);
        const Announcement &a = c.sink.applied[0];
        // A login arrives as code '1', a status change as '2' and a log-off as '3'; the status
        // digit '3' becomes the integer 3.
        QCOMPARE(a.code, '1');
        QCOMPARE(a.profile, (Profile{"bob", QStringLiteral("B\u00e9"), "", "b@x", "twelve chars"}));
        QCOMPARE(a.address, QStringLiteral("127.0.0.3"));
        QCOMPARE(a.status, 3);
        QCOMPARE(a.idCode, kBob);
        QCOMPARE(c.sink.applied[1].code, '2');
        QCOMPARE(c.sink.applied[1].status, 1);
        server->write(third.mid(20));
        QTRY_COMPARE(c.sink.applied.size(), 3);
        QCOMPARE(c.sink.applied[2].code, '3');
        QCOMPARE(c.sink.applied[2].idCode, kBob);
        // At least two arrivals because the bytes came in two writes; more are allowed since TCP
        // may split them further.
        QVERIFY(c.sink.arrivals >= 2);
        QCOMPARE(c.session().state(), DirectorySession::State::On);
    }

    // Each row holds the bytes the server sends, whether the sink accepts announcements, and how
    // many announcements are applied before the session ends.
    void badAnnouncementsEndTheSession_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sinkAccepts");
        QTest::addColumn<int>("appliedBefore");
        const QByteArray good = directory::statusChange("127.0.0.3", '1', "5555512345BOB@");
        QTest::newRow("unknown code") << QByteArray("9123456789012345678901") << true << 0;
        QTest::newRow("count not a digit") << QByteArray("2x810.0.0.711234567890ONE-") << true << 0;
        // A good status change comes first, so one announcement is applied before the bad one ends
        // the session.
        QTest::newRow("length not a digit") << good + QByteArray("21x10.0.0.711234567890ONE-") << true << 1;
        QTest::newRow("status digit not 1 to 3") << QByteArray("21810.0.0.771234567890ONE-") << true << 0;
        QTest::newRow("lengths beyond 4 KiB") << QByteArray("2450001234567890") << true << 0;
        // With accept false the sink still records what it is handed; its refusal ends the
        // session, so the second copy is never applied.
        QTest::newRow("not on the list") << good + good << false << 1;
    }
    // Any bad announcement drops the connection as a server failure would. The session goes Off,
    // counts try 1 and shows the reconnect dialog with a 5 second countdown.
    void badAnnouncementsEndTheSession()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sinkAccepts);
        QFETCH(int, appliedBefore);
        RawServer raw;
        LoggedClient c(kAlice, "alice", "127.0.0.2", raw.server.serverPort());
        c.sink.accept = sinkAccepts;
        c.login();
        QTcpSocket *server = raw.accept();
        QVERIFY(server);
        QTRY_COMPARE(c.session().state(), DirectorySession::State::On);
        server->write(bytes);
        QTRY_VERIFY(c.session().reconnectDialog() && c.session().reconnectDialog()->isVisible());
        QCOMPARE(c.sink.applied.size(), appliedBefore);  // the rest of the arrival is dropped
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
        QCOMPARE(c.session().tries(), 1);
        // The title carries the try number out of 15.
        QCOMPARE(c.session().reconnectDialog()->windowTitle(), QStringLiteral("Kestrelchatline 98 -- Try # 1/15"));
        QCOMPARE(c.session().reconnectDialog()->text(), QStringLiteral("Server went down...  Reconnecting in 5 seconds."));
        QTRY_COMPARE(server->state(), QAbstractSocket::UnconnectedState);
    }

    // Listening and then closing yields a port nobody listens on, so the connection is refused.
    void refusedFirstLoginIsReported()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        LoggedClient c(kAlice, "alice", "127.0.0.2", port);
        c.login();
        // A failure on the first attempt shows an error box instead of starting the reconnect
        // cycle, so tries stays 0 and no dialog exists.
        QTRY_COMPARE(c.t->prompter->shown.size(), 1);
        const Prompter::Box &box = c.t->prompter->shown.first();
        QCOMPARE(box.title, QStringLiteral("Connection Error"));
        QCOMPARE(box.text, QStringLiteral("Error Description:\rConnection refused."));
        QCOMPARE(box.icon, Prompter::Icon::Critical);
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
        QCOMPARE(c.session().tries(), 0);
        QVERIFY(!c.session().reconnectDialog());
        QVERIFY(c.t->client->mainWindow()->isVisible());  // brought up so the box is seen
    }

    // The fake route probe reports no route, so login stops at once with a box and the button
    // never changes to Log-off.
    void noRouteAtLogin()
    {
        LoggedClient c(kAlice, "alice", "127.0.0.2", 1);
        c.t->routeProbe->route = false;
        c.login();
        QCOMPARE(c.t->prompter->shown.size(), 1);
        QCOMPARE(c.t->prompter->shown.first().title, QStringLiteral("No Internet Connection"));
        QCOMPARE(c.t->prompter->shown.first().text,
                 QStringLiteral("You are not connected to the Internet.\rPlease connect and try again."));
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
        QCOMPARE(c.page()->loginButton()->text(), QStringLiteral("Login"));
        // The probe is asked about the server box address, which defaults to 127.0.0.1.
        QCOMPARE(c.t->routeProbe->asked, QStringList{"127.0.0.1"});
        QVERIFY(c.t->client->mainWindow()->isVisible());
    }

    void lostRouteHandsOverToTheLauncher_data()
    {
        QTest::addColumn<bool>("launcherStarts");
        QTest::newRow("launcher started") << true;
        QTest::newRow("no launcher") << false;
    }
    // The connection to port 1 is refused and the route has gone by then, so the client starts the
    // launcher minimized. It ends only if the launcher starts; otherwise it shows the
    // no-connection box and stays Off.
    void lostRouteHandsOverToTheLauncher()
    {
        QFETCH(bool, launcherStarts);
        LoggedClient c(kAlice, "alice", "127.0.0.2", 1);  // refused
        c.t->starter->succeed = launcherStarts;
        c.login();
        c.t->routeProbe->route = false;  // the network went away after the attempt started
        QTRY_VERIFY(c.t->starter->calls.size() == 1);
        const auto &call = c.t->starter->calls.first();
        // The launcher's file name is accepted in either spelling the platforms use.
        QVERIFY(call.program.endsWith(QLatin1String("/dialwatch")) || call.program.endsWith(QLatin1String("/Dialwatch.exe")));
        QCOMPARE(call.state, ProgramStarter::WindowState::Minimized);
        QCOMPARE(c.t->client->ended(), launcherStarts);
        if (!launcherStarts) {
            QCOMPARE(c.t->prompter->shown.size(), 1);
            QCOMPARE(c.t->prompter->shown.first().title, QStringLiteral("No Internet Connection"));
            QCOMPARE(c.session().state(), DirectorySession::State::Off);
        }
    }

    // A port that does not parse neither fails nor prompts; the session waits in Connecting for at
    // least 200 ms until the user logs off.
    void portThatIsNotANumberWaits()
    {
        LoggedClient c(kAlice, "alice", "127.0.0.2", 1);
        c.page()->portBox()->setText(QStringLiteral("seventy"));
        c.login();
        QCOMPARE(c.session().state(), DirectorySession::State::Connecting);
        QTest::qWait(200);
        QCOMPARE(c.session().state(), DirectorySession::State::Connecting);
        QVERIFY(c.t->prompter->shown.isEmpty());
        c.login();
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
    }

    // The server takes the login and is then destroyed. Each countdown's end starts a new attempt,
    // which is refused and brings up the next dialog, fifteen times.
    void reconnectCycleEndsAfterFifteenTries()
    {
        auto server = std::make_unique<DirectoryServer>();
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        const quint16 port = server->port();
        LoggedClient c(kAlice, "alice", "127.0.0.2", port);
        c.login();
        QTRY_COMPARE(server->onlineCount(), 1);
        server.reset();  // the server goes away for good

        QStringList titles;
        QList<int> seconds;
        for (int attempt = 1; attempt <= 15; ++attempt) {
            QTRY_VERIFY(c.session().reconnectDialog() && c.session().reconnectDialog()->isVisible());
            ReconnectDialog *dialog = c.session().reconnectDialog();
            QCOMPARE(c.session().state(), DirectorySession::State::Off);
            titles << dialog->windowTitle();
            seconds << dialog->seconds();
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            // Ticking by hand runs the countdown without waiting real seconds.
            while (dialog->seconds() > 0)
                dialog->tick();
            QVERIFY(!dialog->isVisible());
            // The countdown's end starts the next attempt, which is refused.
            QVERIFY(c.session().state() == DirectorySession::State::Connecting
                    || c.session().reconnectDialog()->isVisible());
        }
        // The attempt started after the fifteenth countdown fails too, raising tries to 16 and
        // ending the cycle: no dialog, no prompt, the window back on the login tab.
        QTRY_COMPARE(c.session().tries(), 16);
        QCOMPARE(titles.first(), QStringLiteral("Kestrelchatline 98 -- Try # 1/15"));
        QCOMPARE(titles.last(), QStringLiteral("Kestrelchatline 98 -- Try # 15/15"));
        // Tries 1 to 5 wait 5 s, tries 6 to 10 wait 10 s and tries 11 to 15 wait 15 s.
        QCOMPARE(seconds, (QList<int>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15}));
        QCOMPARE(c.session().state(), DirectorySession::State::Off);
        QVERIFY(!c.session().reconnectDialog()->isVisible());
        QCOMPARE(c.t->client->mainWindow()->currentPage(), int(MainWindow::SystemMenu));
        QCOMPARE(c.page()->currentIndex(), int(SystemMenuPage::LoginTab));
        QVERIFY(c.t->prompter->shown.isEmpty());
        // Waiting a little longer proves no later attempt is scheduled.
        QTest::qWait(100);
        QCOMPARE(c.session().state(), DirectorySession::State::Off);  // no further attempt
    }

    // The server drops the client after 100 ms idle, so each round logs in, is dropped and
    // reconnects.
    void reconnectResetsTheTryCounter()
    {
        DirectoryServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        server.setIdleTimeout(100);  // the client's keep-alive comes every 20 s: it is dropped
        LoggedClient c(kAlice, "alice", "127.0.0.2", server.port());
        c.login();
        for (int round = 0; round < 2; ++round) {
            QTRY_COMPARE(c.session().state(), DirectorySession::State::On);
            QTRY_VERIFY(c.session().reconnectDialog() && c.session().reconnectDialog()->isVisible());
            // Seeing try 1 in the second round shows that reaching On reset the counter.
            QCOMPARE(c.session().reconnectDialog()->windowTitle(), QStringLiteral("Kestrelchatline 98 -- Try # 1/15"));
            while (c.session().reconnectDialog()->seconds() > 0)
                c.session().reconnectDialog()->tick();
        }
        QTRY_COMPARE(c.session().state(), DirectorySession::State::On);
        QCOMPARE(c.session().tries(), 0);
    }

    // Runs two clients through the real directory server program on a port found by binding and
    // closing a probe server.
    void twoClientsSeeEachOtherThroughTheServerProgram()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess process;
        process.start(QStringLiteral(KESTREL_DIRECTORY_PROGRAM), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        // Standard error is accumulated across polls, so a message split between reads still
        // matches.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardError()).contains("listening"), 5000);

        LoggedClient a(kAlice, "alice", "127.0.0.2", port);
        LoggedClient b(kBob, "bob", "127.0.0.3", port, 3);
        a.login();
        QTRY_COMPARE(a.session().state(), DirectorySession::State::On);
        // Waiting for the server to log alice's login makes bob log in second, so each sees
        // exactly one announcement of the other.
        QTRY_VERIFY((output += process.readAllStandardError()).contains("login " + kAlice.toLatin1()));
        b.login();
        QTRY_COMPARE(a.sink.applied.size(), 1);
        QTRY_COMPARE(b.sink.applied.size(), 1);
        QCOMPARE(a.sink.applied[0].idCode, kBob);
        QCOMPARE(a.sink.applied[0].address, QStringLiteral("127.0.0.3"));
        QCOMPARE(a.sink.applied[0].status, 3);
        QCOMPARE(b.sink.applied[0].idCode, kAlice);
        QCOMPARE(b.sink.applied[0].address, QStringLiteral("127.0.0.2"));
        QCOMPARE(b.sink.applied[0].profile.nick, QStringLiteral("alice"));

        b.login();  // Log-off: the server announces that bob left
        QTRY_COMPARE(a.sink.applied.size(), 2);
        QCOMPARE(a.sink.applied[1].code, '3');
        ::kill(pid_t(process.processId()), SIGTERM);
        // The server program must exit normally with code 0 within 5 s of SIGTERM.
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 0);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, feeding it the
// rows of its _data slot.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
