// Message round trip between two clients on loopback: a send slot opened with
// its text already typed and Send pressed at once, to the outcome shown (the
// whole dialogue: connect, "1"/"1", "Y"/"2", "Z"/"A"). Against the floor
// measured in the same run: a plain TCP connect and four one-byte exchanges
// through the same event loop.
#include "directoryserver.h"
#include "fakes.h"
#include "installation.h"
#include "intake.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "outbox.h"
#include "systemmenupage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop until done() is true, returning false after timeoutMs. It polls without
// sleeping, so it uses CPU for the whole wait.
template <typename Done>
bool spin(Done done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Registers a user in the installation and writes the bind address and directory port to
// startup.ini. It then starts the client and presses Login. Each peer binds its own loopback
// address.
std::unique_ptr<TestClient> peer(Installation &inst, const QString &id, const QString &nick, const QString &bind,
                                 quint16 serverPort)
{
    UserSettings s;
    s.profile = Profile{nick, "N", "L", "e@x", "c"};
    s.dndMessage = "d";
    s.awayMessage = "a";
    inst.addUser(id, s);
    inst.setIni("startup.ini", "general", "bind", bind);
    inst.setIni("startup.ini", "general", "port", QString::number(serverPort));
    auto t = std::make_unique<TestClient>(inst);
    t->client->start();
    t->client->mainWindow()->systemMenu()->loginButton()->click();
    return t;
}

// Index p·size, clamped to the last element. With 1000 values, 0.99 picks index 990, and 1.0 picks
// the maximum.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * v.size()))];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;

    DirectoryServer server;
    // Port 0 lets the system choose; the clients are given server.port().
    server.listen(QHostAddress::LocalHost, 0);
    Installation ia, ib;
    const QString bobId = QStringLiteral("5555512345BOB@");
    auto alice = peer(ia, QStringLiteral("1234567890ALIC"), "alice", "127.0.0.2", server.port());
    auto bob = peer(ib, bobId, "bob", "127.0.0.3", server.port());
    // Both peers are logged in once Alice's online list holds Bob.
    if (!spin([&] { return alice->client->onlineList().model(0).find(bobId) != nullptr; })) {
        std::fprintf(stderr, "the clients did not see each other\n");
        return 1;
    }

    Outbox &outbox = alice->client->outbox();
    const SendSlotControls &slot = alice->client->mainWindow()->outboxPage()->slotControls(0);
    const Outbox::Recipient recipient{bobId, "bob", "N", "L", "e@x", "c", "127.0.0.3"};
    std::vector<double> message;
    for (int i = 0; i < rounds; ++i) {
        // One slot at a time, and the receiver done with the last connection.
        spin([&] { return bob->client->intake().instances().isEmpty(); });
        QElapsedTimer timer;
        timer.start();
        outbox.openSendSlot(recipient);
        // The slot holding Bob is found by recipient, checking slots 0 and 1, and 2 otherwise.
        const int s = outbox.slotState(0).recipient == bobId ? 0 : outbox.slotState(1).recipient == bobId ? 1 : 2;
        alice->client->mainWindow()->outboxPage()->slotControls(s).text->setPlainText(QStringLiteral("hello"));
        outbox.send(s);
        // The slot becomes free once the exchange has reached an outcome; the time to that point
        // is the round trip.
        if (!spin([&] { return outbox.isFree(s); })) {
            std::fprintf(stderr, "message %d got no outcome\n", i);
            return 1;
        }
        message.push_back(timer.nsecsElapsed() / 1e3);
        if (alice->client->mainWindow()->outboxPage()->slotControls(s).statusLine->text() != QLatin1String("Sent OK")) {
            std::fprintf(stderr, "message %d: %s\n", i, qPrintable(slot.statusLine->text()));
            return 1;
        }
    }

    // The floor: connect and four one-byte exchanges with an echo on loopback.
    QTcpServer echo;
    // The echo listens on its own loopback address, separate from the peers'.
    echo.listen(QHostAddress("127.0.0.4"), 0);
    QObject::connect(&echo, &QTcpServer::newConnection, [&echo] {
        QTcpSocket *s = echo.nextPendingConnection();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Every byte read is written straight back, so each client write gets one echo.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    std::vector<double> floor;
    for (int i = 0; i < rounds; ++i) {
        QTcpSocket client;
        client.bind(QHostAddress("127.0.0.2"), 0);
        QElapsedTimer timer;
        timer.start();
        client.connectToHost(QHostAddress("127.0.0.4"), echo.serverPort());
        // The time to connect is counted in the floor, as it is in a message.
        spin([&] { return client.state() == QAbstractSocket::ConnectedState; });
        client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (int e = 0; e < 4; ++e) {
            client.write("x");
            spin([&] { return client.bytesAvailable() > 0; });
            client.readAll();
        }
        floor.push_back(timer.nsecsElapsed() / 1e3);
        // abort drops the connection without a graceful close, so the next round starts from a
        // fresh connect.
        client.abort();
    }

    const double median = percentile(message, 0.5);
    const double floorMedian = percentile(floor, 0.5);
    std::printf("%d messages\n", rounds);
    std::printf("message round trip: median %.0f us, p99 %.0f us, max %.0f us\n", median, percentile(message, 0.99),
                percentile(message, 1.0));
    std::printf("floor (connect + 4 exchanges): median %.0f us, p99 %.0f us\n", floorMedian, percentile(floor, 0.99));
    std::printf("ratio of medians: %.2f\n", median / floorMedian);
    return 0;
}
