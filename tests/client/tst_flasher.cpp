#include "directorysession.h"
#include "fakes.h"
#include "flasher.h"
#include "images.h"
#include "installation.h"
#include "mainwindow.h"
#include "onlinelist.h"
#include "peerprotocol.h"
#include "systemmenupage.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// QIcon has no equality, so icons are rendered at one size and their images compared.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

bool shows(const FakeTray &tray, const QIcon &expected)
{
    return picture(tray.shown) == picture(expected);
}

struct Fixture {
    explicit Fixture(int status = 1)
    {
        UserSettings me;
        me.profile = Profile{"me", "Me", "Mine", "me@x", "c"};
        me.status = status;
        me.dndMessage = "d";
        me.awayMessage = "a";
        installation.addUser(QStringLiteral("1234567890ALIC"), me);
        installation.setIni("startup.ini", "general", "bind", "127.0.0.2");
        t = std::make_unique<TestClient>(installation);
        t->client->start();
    }
    Flasher &flasher() { return t->client->flasher(); }
    Installation installation;
    std::unique_ptr<TestClient> t;
};

} // namespace

class TestFlasher : public QObject
{
    Q_OBJECT

private slots:
    // With status 2 the phase starts at "1". The first tick shows flasherImage(2) and the second
    // flasherImage(4). After setStatus(3), the next status phase shows flasherImage(3).
    void alternatesFromTheStatusPicture()
    {
        Fixture f(2);
        QVERIFY(!f.flasher().isRunning());
        QCOMPARE(f.flasher().phase(), QStringLiteral("1"));
        f.flasher().start();
        QVERIFY(f.flasher().isRunning());
        f.flasher().tick();
        QVERIFY(shows(*f.t->tray, images::flasherImage(2)));
        f.flasher().tick();
        QVERIFY(shows(*f.t->tray, images::flasherImage(4)));
        // A status change shows at the next status phase.
        f.t->client->mainWindow()->setStatus(3);
        f.flasher().tick();
        QVERIFY(shows(*f.t->tray, images::flasherImage(3)));
    }

    // Neither stop nor start resets the phase. A start and one tick after the first stop move the
    // phase to "0", and after a further stop and start the next tick shows flasherImage(4).
    void stoppingLeavesTheStatusPicture()
    {
        Fixture f(1);
        f.flasher().start();
        f.flasher().tick();
        f.flasher().tick();  // the attention picture shows, phase "1" again
        f.flasher().stop();
        QVERIFY(!f.flasher().isRunning());
        QVERIFY(shows(*f.t->tray, images::flasherImage(1)));
        // The phase survives: the next start begins where it stopped.
        f.flasher().start();
        f.flasher().tick();
        QCOMPARE(f.flasher().phase(), QStringLiteral("0"));
        f.flasher().stop();
        f.flasher().start();
        f.flasher().tick();
        QVERIFY(shows(*f.t->tray, images::flasherImage(4)));
    }

    // Entering the Off session state stops the flasher by itself and puts the program icon back,
    // even mid-flash.
    void logOffLeavesTheProgramIcon()
    {
        Fixture f;
        f.flasher().start();
        f.flasher().tick();
        f.t->client->session().enter(DirectorySession::State::Off);
        QVERIFY(!f.flasher().isRunning());
        QVERIFY(shows(*f.t->tray, images::programIcon()));
    }

    // Each row pairs a user status with whether a complete message should leave the flasher
    // running.
    void aMessageStartsItUnlessDnd_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("flashing");
        QTest::newRow("Available") << 1 << true;
        QTest::newRow("Away") << 2 << true;
        QTest::newRow("DND") << 3 << false;
    }
    void aMessageStartsItUnlessDnd()
    {
        QFETCH(int, status);
        QFETCH(bool, flashing);
        Fixture f(status);
        OnlineList &list = f.t->client->onlineList();
        list.showConnecting();
        list.showOn();
        Announcement bob;
        bob.code = '1';
        bob.idCode = QStringLiteral("5555512345BOB@");
        bob.status = 1;
        bob.address = QStringLiteral("127.0.0.3");
        bob.profile = Profile{"bob", "N", "L", "e", "c"};
        list.apply(bob);

        QTcpSocket peer;
        peer.bind(QHostAddress("127.0.0.3"), 0);
        peer.connectToHost(QHostAddress("127.0.0.2"), Installation::peerPort());
        QVERIFY(peer.waitForConnected(5000));
        peer.write("Y5555512345BOB@");
        QTRY_COMPARE(f.t->client->messages().size(), 1);
        QTRY_VERIFY(peer.bytesAvailable() > 0);  // the "2": one message at a time
        peer.readAll();
        peer.write(peer::buildMessage("5555512345BOB@", '0', "hi", {}));
        QTRY_VERIFY(f.t->client->messages().at(0).complete());
        QCOMPARE(f.flasher().isRunning(), flashing);
    }
};

QTEST_MAIN(TestFlasher)
#include "tst_flasher.moc"
