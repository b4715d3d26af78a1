/*
 * Runs the client's start-up and shutdown against a scratch installation folder. It covers
 * first-run registration, loading the current user and lists, auto login, saving on close, the
 * pending-messages question, refusal of broken configuration, switching users by restart and
 * termination signals. Each test fills an Installation with users and ini values, builds a
 * TestClient with fake prompter, tray and program starter, and calls start(). snapshot() hashes
 * every configuration file before and after, proving that a path wrote nothing or changed only
 * what it should.
 */
#include "contactlist.h"
#include "fakes.h"
#include "installation.h"
#include "mainwindow.h"
#include "noticedialog.h"
#include "directorysession.h"
#include "systemmenupage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <QToolButton>
#include <QTreeView>

namespace {

// ID codes of the two test users, also used as the base names of their settings files.
const QString kAlice = QStringLiteral("1234567890ALIC");
const QString kBob = QStringLiteral("5555512345BOB@");

// Used both to write the installation and as the expected values after loading. As the later
// checks show, contact(id, "C") carries nick "CNick" and an e-mail of the form "CMail".
UserSettings aliceSettings()
{
    UserSettings s;
    s.profile = Profile{"alice", "Alice", "Liddell", "alice@example.org", "down the hole"};
    s.personal = {contact("1111111111AAAA", "A"), contact("2222222222BBBB", "B"), contact("3333333333CCCC", "C")};
    s.block = {contact("4444444444DDDD", "D"), contact("5555555555EEEE", "E")};
    s.status = 2;
    s.personalMode = true;
    s.autoLogin = false;
    // The CR LF line ends must come back unchanged after loading.
    s.dndMessage = QStringLiteral("Busy\r\nreally busy\r\n");
    s.awayMessage = QStringLiteral("Out\r\n");
    return s;
}

// Every file of the configuration folder with a hash of its bytes; SQLite's
// own side files of an open record file are left out.
QMap<QString, QByteArray> snapshot(const Installation &installation)
{
    // Keys are bare file names and the iterator does not descend into subfolders, so only the top
    // level is covered. Comparing two maps catches added, removed and changed files.
    QMap<QString, QByteArray> out;
    QDirIterator it(installation.configPath(), QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("-wal")) || file.endsWith(QLatin1String("-shm")))
            continue;
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        out.insert(QFileInfo(file).fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

// Reads the displayed text of one column, top row first, so tests can check list order.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, column).data().toString();
    return out;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstRunOffersOnlyRegistration_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("with a notification area") << true;
        QTest::newRow("without a notification area") << false;
    }
    // With no registered user, start shows only the registration notice: login and add-user are
    // disabled and the page opens on My Info.
    void firstRunOffersOnlyRegistration()
    {
        QFETCH(bool, trayAvailable);
        Installation installation;
        // Auto Login in the template changes nothing on a first run.
        installation.setIni(QStringLiteral("proforma.sav"), QStringLiteral("Last"), QStringLiteral("Auto"), QStringLiteral("1"));
        // The second argument tells the fake whether a notification area exists.
        TestClient t(installation, trayAvailable);
        QVERIFY(t.client->start());

        NoticeDialog *notice = t.client->notice();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->windowTitle(), QStringLiteral("User Registration"));
        QCOMPARE(notice->headline(), QStringLiteral("Kestrelchatline 98"));
        QCOMPARE(notice->text(), QStringLiteral(
            "Welcome to Kestrelchatline 98 !!!\r"
            "You will have to register yourself as a user before using the service.\r"
            "Please fill your personal information in the specified boxes to register.\r"
            "Double Click the World Icon next to your computer's clock to open the program."));

        SystemMenuPage *page = t.client->mainWindow()->systemMenu();
        QVERIFY(!page->loginButton()->isEnabled());
        QVERIFY(!page->addUserButton()->isEnabled());
        QCOMPARE(page->currentIndex(), int(SystemMenuPage::MyInfoTab));
        QCOMPARE(page->loginButton()->text(), QStringLiteral("Login"));
        QCOMPARE(t.client->session().state(), DirectorySession::State::Off);
        QVERIFY(page->idCode().isEmpty());
        QCOMPARE(page->registerButton()->text(), QStringLiteral("Register"));
        QVERIFY(!page->profileLocked());
        QCOMPARE(page->serverBox()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(page->portBox()->text(), QStringLiteral("1"));

        // The tray icon is created in both rows. The main window stays hidden when the tray
        // exists, and is shown minimized when it does not.
        QVERIFY(t.tray->created);
        QCOMPARE(t.tray->toolTip, QStringLiteral("Kestrelchatline 98"));
        QCOMPARE(t.client->mainWindow()->isVisible(), !trayAvailable);
        if (!trayAvailable)
            QVERIFY(t.client->mainWindow()->isMinimized());
        QVERIFY(t.prompter->shown.isEmpty());
    }

    // Two users are registered and Current is 1-based, so 2 selects the second one added, alice.
    void loadsTheCurrentUser()
    {
        Installation installation;
        installation.addUser(kBob, UserSettings{Profile{"bob", "Bob", "B", "bob@x", "c"}, {}, {}, 1, false, false, "d", "a"});
        installation.addUser(kAlice, aliceSettings());
        installation.setIni(QStringLiteral("startup.ini"), QStringLiteral("general"), QStringLiteral("Current"), QStringLiteral("2"));
        TestClient t(installation);
        QVERIFY(t.client->start());
        QVERIFY(t.prompter->shown.isEmpty());

        MainWindow *window = t.client->mainWindow();
        SystemMenuPage *page = window->systemMenu();
        // The chooser lists nicks in registration order.
        QCOMPARE(page->userChooser()->count(), 2);
        QCOMPARE(page->userChooser()->itemText(0), QStringLiteral("bob"));
        QCOMPARE(page->userChooser()->itemText(1), QStringLiteral("alice"));
        QCOMPARE(page->userChooser()->currentIndex(), 1);
        QCOMPARE(page->idCode(), kAlice);
        QCOMPARE(page->profile(), aliceSettings().profile);
        // A registered user's profile is locked and the Register button turns into Update.
        QVERIFY(page->profileLocked());
        QCOMPARE(page->registerButton()->text(), QStringLiteral("Update"));

        // The Personal List comes back upside down, the Block List as saved.
        QCOMPARE(column(t.client->personalList(), 0),
                 (QStringList{"3333333333CCCC", "2222222222BBBB", "1111111111AAAA"}));
        QCOMPARE(column(t.client->personalList(), 1), (QStringList{"CNick", "BNick", "ANick"}));
        QCOMPARE(column(t.client->blockList(), 0), (QStringList{"4444444444DDDD", "5555555555EEEE"}));
        // entry() returns the whole contact, equal to what was saved.
        QCOMPARE(t.client->blockList().entry(1), contact("5555555555EEEE", "E"));
        QCOMPARE(window->personalListView()->model(), &t.client->personalList());
        QVERIFY(t.client->personalList().containsKey(QStringLiteral("2222222222BBBB")));

        QCOMPARE(window->status(), 2);
        QVERIFY(window->personalModeBox()->isChecked());
        QVERIFY(!page->autoLoginBox()->isChecked());
        QCOMPARE(page->dndMessage(), QStringLiteral("Busy\r\nreally busy\r\n"));
        QCOMPARE(page->awayMessage(), QStringLiteral("Out\r\n"));
        QCOMPARE(t.client->session().state(), DirectorySession::State::Off);
        QCOMPARE(page->loginButton()->text(), QStringLiteral("Login"));
        QVERIFY(!window->isVisible());  // in the tray
        QCOMPARE(window->currentPage(), int(MainWindow::SystemMenu));
        QCOMPARE(page->currentIndex(), int(SystemMenuPage::LoginTab));
    }

    // With Auto set, start clicks login itself.
    void autoLoginPressesLogin()
    {
        Installation installation;
        UserSettings settings = aliceSettings();
        settings.autoLogin = true;
        installation.addUser(kAlice, settings);
        TestClient t(installation);
        QVERIFY(t.client->start());
        SystemMenuPage *page = t.client->mainWindow()->systemMenu();
        QVERIFY(page->autoLoginBox()->isChecked());
        QCOMPARE(t.client->session().state(), DirectorySession::State::Connecting);
        QCOMPARE(page->loginButton()->text(), QStringLiteral("Log-off"));
        // reconnect is still false because the session has not reached On yet; the first session
        // test sees it true only after On.
        QVERIFY(!t.client->session().reconnect());

        // Clicking during Connecting logs off at once.
        page->loginButton()->click();
        QCOMPARE(t.client->session().state(), DirectorySession::State::Off);
        QCOMPARE(page->loginButton()->text(), QStringLiteral("Login"));
    }

    // Changes lists and settings, closes the window, then checks the written ini keys and a second
    // start.
    void closingSavesListsAndSettings()
    {
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        TestClient t(installation);
        QVERIFY(t.client->start());
        MainWindow *window = t.client->mainWindow();
        SystemMenuPage *page = window->systemMenu();

        // A list that shrank from three entries to two, and changed settings.
        t.client->personalList().removeRow(0);
        t.client->blockList().appendEntry(contact("6666666666FFFF", "F"));
        window->setStatus(3);
        window->personalModeBox()->setChecked(false);
        page->autoLoginBox()->setChecked(true);
        page->dndBox()->setPlainText(QStringLiteral("line 1\nline 2"));
        page->awayBox()->setPlainText(QStringLiteral("gone"));
        page->serverBox()->setText(QStringLiteral("directory.example"));
        page->portBox()->setText(QStringLiteral("9000"));

        window->close();
        // A normal close exits with 0, removes the tray icon and starts no other program.
        QCOMPARE(t.exitCode, 0);
        QVERIFY(t.client->ended());
        QVERIFY(!t.tray->created);
        QVERIFY(t.starter->calls.isEmpty());

        const QString sav = kAlice + QStringLiteral(".sav");
        // Saving writes the list top to bottom, so key 1 holds the BBBB entry and key 2 the AAAA
        // entry. The next load reverses them again.
        QCOMPARE(installation.ini(sav, "personal", "count"), QStringLiteral("2"));
        QCOMPARE(installation.ini(sav, "personal", "1ID-CODE"), QStringLiteral("2222222222BBBB"));
        QCOMPARE(installation.ini(sav, "personal", "2ID-CODE"), QStringLiteral("1111111111AAAA"));
        // Only count entries are read, so the stale third key stays in the file without effect.
        QCOMPARE(installation.ini(sav, "personal", "3ID-CODE"), QStringLiteral("3333333333CCCC"));  // left behind, unread
        // The appended contact becomes block entry 3.
        QCOMPARE(installation.ini(sav, "block", "count"), QStringLiteral("3"));
        QCOMPARE(installation.ini(sav, "block", "3E-Mail"), QStringLiteral("FMail"));
        QCOMPARE(installation.ini(sav, "Last", "Status"), QStringLiteral("3"));
        QCOMPARE(installation.ini(sav, "Last", "Mode"), QStringLiteral("0"));
        QCOMPARE(installation.ini(sav, "Last", "Auto"), QStringLiteral("1"));
        // A newline typed in the box is saved as CR LF.
        QCOMPARE(installation.ini(sav, "Messages", "dnd"), QStringLiteral("line 1\r\nline 2"));
        QCOMPARE(installation.ini(sav, "Messages", "Away"), QStringLiteral("gone"));
        QCOMPARE(installation.ini("startup.ini", "general", "server"), QStringLiteral("directory.example"));
        QCOMPARE(installation.ini("startup.ini", "general", "port"), QStringLiteral("9000"));

        // What was saved is what the next start shows.
        TestClient again(installation);
        QVERIFY(again.client->start());
        QCOMPARE(column(again.client->personalList(), 0), (QStringList{"1111111111AAAA", "2222222222BBBB"}));
        QCOMPARE(again.client->mainWindow()->status(), 3);
        QCOMPARE(again.client->mainWindow()->systemMenu()->dndMessage(), QStringLiteral("line 1\r\nline 2"));
        // Auto was saved as 1, so the next start logs in by itself.
        QCOMPARE(again.client->session().state(), DirectorySession::State::Connecting);  // Auto Login
    }

    void pendingMessagesQuestion_data()
    {
        QTest::addColumn<bool>("logOff");
        QTest::addColumn<Prompter::Answer>("answer");
        QTest::newRow("close, Cancel") << false << Prompter::Answer::Cancel;
        QTest::newRow("close, OK") << false << Prompter::Answer::Ok;
        QTest::newRow("log-off, Cancel") << true << Prompter::Answer::Cancel;
        QTest::newRow("log-off, OK") << true << Prompter::Answer::Ok;
    }
    // With a message queued, both closing and logging off ask first. Cancel keeps things as they
    // are; OK goes ahead.
    void pendingMessagesQuestion()
    {
        QFETCH(bool, logOff);
        QFETCH(Prompter::Answer, answer);
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        TestClient t(installation);
        QVERIFY(t.client->start());
        SystemMenuPage *page = t.client->mainWindow()->systemMenu();
        // Logging in first gives the log-off row something to end.
        page->loginButton()->click();
        // One queued message is enough to trigger the question.
        t.client->messages().append(MessageQueue::Row{kBob, "0", "1", "hello", ""});
        // Taken before the question to prove that cancelling a close saves nothing.
        const auto before = snapshot(installation);

        // The fake prompter answers from this queue, so the answer must be queued before the
        // action that asks.
        t.prompter->answers.enqueue(answer);
        if (logOff)
            page->loginButton()->click();
        else
            t.client->mainWindow()->close();

        QCOMPARE(t.prompter->shown.size(), 1);
        const Prompter::Box &box = t.prompter->shown.first();
        QCOMPARE(box.title, QStringLiteral("Messages Pending"));
        QCOMPARE(box.text, QStringLiteral("Your unreaded messages will be avilable only\r"
                                          "through the Conversation Dialog if you disconnect."));
        QCOMPARE(box.icon, Prompter::Icon::Information);
        QCOMPARE(box.buttons, Prompter::Buttons::OkCancel);

        const bool cancelled = answer == Prompter::Answer::Cancel;
        if (logOff) {
            // Cancel leaves the session Connecting and OK takes it Off; either way the client
            // keeps running.
            QCOMPARE(t.client->session().state(), cancelled ? DirectorySession::State::Connecting : DirectorySession::State::Off);
            QVERIFY(!t.client->ended());
        } else {
            QCOMPARE(t.client->ended(), !cancelled);
            if (cancelled)
                QCOMPARE(snapshot(installation), before);  // nothing saved
        }
    }

    // shutdown() saves and exits without the pending-messages question, even with a message
    // queued.
    void shutdownSavesWithoutAsking()
    {
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        TestClient t(installation);
        QVERIFY(t.client->start());
        t.client->messages().append(MessageQueue::Row{kBob, "0", "1", "hello", ""});
        t.client->mainWindow()->setStatus(1);
        t.client->shutdown();
        QVERIFY(t.prompter->shown.isEmpty());
        QCOMPARE(t.exitCode, 0);
        QCOMPARE(installation.ini(kAlice + ".sav", "Last", "Status"), QStringLiteral("1"));
    }

    void brokenInstallationStopsWithoutWriting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("users not a number") << "startup.ini" << "general" << "users" << "two" << "startup.ini";
        QTest::newRow("users empty") << "startup.ini" << "general" << "users" << "" << "startup.ini";
        QTest::newRow("current empty") << "startup.ini" << "general" << "current" << "" << "startup.ini";
        QTest::newRow("current not a number") << "startup.ini" << "general" << "current" << "1x" << "startup.ini";
        // Only one user is registered, so 3 points beyond the list.
        QTest::newRow("current beyond the users") << "startup.ini" << "general" << "current" << "3" << "startup.ini";
        QTest::newRow("current zero") << "startup.ini" << "general" << "current" << "0" << "startup.ini";
        QTest::newRow("personal count") << "1234567890ALIC.sav" << "personal" << "count" << "x" << "1234567890ALIC.sav";
        QTest::newRow("block count missing") << "1234567890ALIC.sav" << "block" << "count" << "" << "1234567890ALIC.sav";
        QTest::newRow("status not a number") << "1234567890ALIC.sav" << "Last" << "Status" << "away" << "1234567890ALIC.sav";
        QTest::newRow("status out of range") << "1234567890ALIC.sav" << "Last" << "Status" << "7" << "1234567890ALIC.sav";
        QTest::newRow("mode empty") << "1234567890ALIC.sav" << "Last" << "Mode" << "" << "1234567890ALIC.sav";
        QTest::newRow("auto not a number") << "1234567890ALIC.sav" << "Last" << "Auto" << "yes" << "1234567890ALIC.sav";
    }
    // Each row writes one bad value. Start must fail, show a critical box naming the damaged
    // file's path, create no tray and change no file.
    void brokenInstallationStopsWithoutWriting()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        // Written after addUser, so it overwrites the value addUser stored.
        installation.setIni(file, section, key, value);
        const auto before = snapshot(installation);

        TestClient t(installation);
        QVERIFY(!t.client->start());
        QCOMPARE(t.prompter->shown.size(), 1);
        const Prompter::Box &box = t.prompter->shown.first();
        QCOMPARE(box.icon, Prompter::Icon::Critical);
        // QVERIFY2 prints the box text when the path is missing from it.
        QVERIFY2(box.text.contains(installation.configPath(named)), qPrintable(box.text));
        QVERIFY(!t.tray->created);
        QCOMPARE(snapshot(installation), before);
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no configuration folder") << "folder";
        QTest::newRow("no startup.ini") << "startup";
        QTest::newRow("users counted, none listed") << "regusers-missing";
        QTest::newRow("regusers.sav not a record file") << "regusers-garbage";
        QTest::newRow("a user record that is not an ID-CODE") << "regusers-path";
        QTest::newRow("current user's settings file missing") << "settings-missing";
    }
    // Each row damages the installation a different way; start must fail with a critical box, and
    // every file present before must be unchanged.
    void brokenFiles()
    {
        QFETCH(QString, damage);
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        if (damage == "folder") {
            QDir(installation.configPath()).removeRecursively();
        } else if (damage == "startup") {
            QFile::remove(installation.configPath("startup.ini"));
        } else if (damage == "regusers-missing") {
            QFile::remove(installation.configPath("regusers.sav"));
        } else if (damage == "regusers-garbage") {
            QFile f(installation.configPath("regusers.sav"));
            f.open(QIODevice::WriteOnly);
            // 2048 bytes of 'z' cannot be read as a record file.
            f.write(QByteArray(2048, 'z'));
        } else if (damage == "regusers-path") {
            RecordStore records;
            records.setFile(installation.configPath("regusers.sav"));
            // The record's key carries a path fragment after its digits instead of an ID code.
            records.append(QStringLiteral("1234567890../x"), RecordStore::RegisteredUser);
        } else if (damage == "settings-missing") {
            QFile::remove(installation.configPath(kAlice + ".sav"));
        }
        const auto before = snapshot(installation);
        TestClient t(installation);
        QVERIFY(!t.client->start());
        QCOMPARE(t.prompter->shown.size(), 1);
        QCOMPARE(t.prompter->shown.first().icon, Prompter::Icon::Critical);
        QVERIFY(!t.prompter->shown.first().text.isEmpty());
        // Listing a missing record file creates it empty; nothing that existed changed.
        const auto after = snapshot(installation);
        // Only files present before are compared, since a record file created empty by listing is
        // allowed to appear.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        // No settings file named by the extension alone may appear.
        QVERIFY(!QFile::exists(installation.configPath(".sav")));
    }

    // Choosing the user who is already current writes no file, keeps the client running and starts
    // no program.
    void choosingTheCurrentUserWritesNothing()
    {
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        installation.addUser(kBob, UserSettings{Profile{"bob", "Bob", "B", "bob@x", "c"}, {}, {}, 1, false, false, "d", "a"});
        TestClient t(installation);
        QVERIFY(t.client->start());
        const auto before = snapshot(installation);
        QComboBox *chooser = t.client->mainWindow()->systemMenu()->userChooser();
        QCOMPARE(chooser->currentIndex(), 0);
        // The signal is emitted directly because setCurrentIndex does not emit activated, which Qt
        // reserves for user interaction.
        emit chooser->activated(0);
        QCOMPARE(snapshot(installation), before);
        QVERIFY(!t.client->ended());
        QVERIFY(t.starter->calls.isEmpty());
    }

    // Choosing another user saves the new current index, unloads the old user, starts the program
    // again in a normal window and exits with 0. It asks nothing, even with a message queued.
    void choosingAnotherUserRestarts()
    {
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        installation.addUser(kBob, UserSettings{Profile{"bob", "Bob", "B", "bob@x", "c"}, {}, {}, 1, false, false, "d", "a"});
        TestClient t(installation);
        QVERIFY(t.client->start());
        t.client->mainWindow()->setStatus(3);
        t.client->messages().append(MessageQueue::Row{kBob, "0", "1", "dropped with the old instance", ""});

        QComboBox *chooser = t.client->mainWindow()->systemMenu()->userChooser();
        chooser->setCurrentIndex(1);
        emit chooser->activated(1);

        QVERIFY(t.prompter->shown.isEmpty());  // no pending-messages question
        QCOMPARE(installation.ini("startup.ini", "General", "current"), QStringLiteral("2"));
        QCOMPARE(installation.ini(kAlice + ".sav", "Last", "Status"), QStringLiteral("3"));  // unload ran
        QCOMPARE(t.starter->calls.size(), 1);
        QCOMPARE(t.starter->calls.first().program, installation.programFile());
        QCOMPARE(t.starter->calls.first().state, ProgramStarter::WindowState::Normal);
        QCOMPARE(t.exitCode, 0);

        // The new instance loads the chosen user.
        TestClient next(installation);
        QVERIFY(next.client->start());
        QCOMPARE(next.client->mainWindow()->systemMenu()->idCode(), kBob);
        QCOMPARE(next.client->mainWindow()->systemMenu()->userChooser()->currentIndex(), 1);
    }

    // Each client has its own installation folder; closing one leaves the other running, and each
    // saves into its own folder.
    void twoClientsLiveSideBySide()
    {
        Installation first;
        Installation second;
        first.addUser(kAlice, aliceSettings());
        second.addUser(kBob, UserSettings{Profile{"bob", "Bob", "B", "bob@x", "c"}, {}, {}, 3, false, false, "d", "a"});
        TestClient a(first);
        TestClient b(second);
        QVERIFY(a.client->start());
        QVERIFY(b.client->start());
        QCOMPARE(a.client->mainWindow()->systemMenu()->idCode(), kAlice);
        QCOMPARE(b.client->mainWindow()->systemMenu()->idCode(), kBob);
        a.client->mainWindow()->setStatus(1);
        b.client->mainWindow()->systemMenu()->loginButton()->click();
        QCOMPARE(a.client->session().state(), DirectorySession::State::Off);
        QCOMPARE(b.client->session().state(), DirectorySession::State::Connecting);
        a.client->mainWindow()->close();
        QVERIFY(a.client->ended());
        QVERIFY(!b.client->ended());
        QCOMPARE(first.ini(kAlice + ".sav", "Last", "Status"), QStringLiteral("1"));
        QCOMPARE(second.ini(kBob + ".sav", "Last", "Status"), QStringLiteral("3"));
    }

    void terminationSignalSavesAndEndsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << 15;
        QTest::newRow("SIGINT") << 2;
    }
    void terminationSignalSavesAndEndsCleanly()
    {
        // The real client program is copied into the installation, run in a separate process and
        // sent the signal.
        QFETCH(int, signal);
        Installation installation;
        installation.addUser(kAlice, aliceSettings());
        const QString program = installation.programFile();
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_CLIENT_PROGRAM), program));
        const QString sav = installation.configPath(kAlice + ".sav");
        {
            // Gives the settings file an old modification time, so the check at the end can tell
            // it was rewritten.
            QFile f(sav);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the client run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        // The users' file is held open from start-up on; the signal handler is in place by then.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(installation.configPath("regusers.sav-wal")).exists()
                                     || process.state() != QProcess::Running, 10000);
        // Fails here if the client exited before the signal could be sent.
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(10000));
        // The signal must lead to a normal exit with code 0, not a kill.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // A newer year shows that the settings were saved before exit.
        QVERIFY(QFileInfo(sav).lastModified().date().year() > 2001);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, feeding it the
// rows of its _data slot.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
