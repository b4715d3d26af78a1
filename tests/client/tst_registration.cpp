/*
 * Tests registration and later edits on the System Menu page, each time against a fresh
 * Installation and TestClient. A test fills the My Info profile, clicks Register or Update, and
 * checks the generated ID code, the counters in startup.ini, the per-user .sav file built from
 * proforma.sav, the user chooser and the login controls. TestClient supplies fixed random draws,
 * so the expected ID codes are repeatable, and a prompter that records refusals. Further cases
 * show that an incomplete profile, a broken template or an e-mail that cannot be used in a file
 * name leaves no partial user behind. A final case shows that the Setup tab cannot be left with an
 * empty box.
 */
#include "fakes.h"
#include "installation.h"
#include "mainwindow.h"
#include "recordstore.h"
#include "systemmenupage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

void type(SystemMenuPage *page, const Profile &profile)
{
    // Sets all profile boxes at once through setProfile, not by key presses.
    page->setProfile(profile);
}

// The expected ID codes in the registration tests depend on these exact values together with the
// random draws, so changing a field changes them.
const Profile kFirst{"abc", "One", "Two", "one-two@example.org", "twelve chars"};
const Profile kSecond{"zed", "Zed", "Zulu", "zz@x", "second"};

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

private:
    // m_installation is declared before m_t, so the client is destroyed before the installation it
    // was built on.
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<TestClient> m_t;
    SystemMenuPage *page() const { return m_t->client->mainWindow()->systemMenu(); }

    void startFirstRun()
    {
        // A fresh Installation has no users, so start() takes the first-run path that leaves the
        // page waiting for registration.
        m_installation = std::make_unique<Installation>();
        m_t = std::make_unique<TestClient>(*m_installation);
        QVERIFY(m_t->client->start());
    }

private slots:
    void firstRegistration()
    {
        startFirstRun();
        type(page(), kFirst);
        page()->registerButton()->click();

        // Base 55555 and addends 50 from the fixed draws: see the ID-CODE table.
        const QString id = QStringLiteral("5555524961ONE-");
        // A valid profile registers without any prompt.
        QVERIFY(m_t->prompter->shown.isEmpty());
        QCOMPARE(page()->idCode(), id);
        QCOMPARE(m_installation->registeredUsers(), QStringList{id});
        // "users" counts registered users and "current" selects one. Both read 1 after the first
        // registration.
        QCOMPARE(m_installation->ini("startup.ini", "general", "users"), QStringLiteral("1"));
        QCOMPARE(m_installation->ini("startup.ini", "general", "current"), QStringLiteral("1"));

        const QString sav = id + ".sav";
        QCOMPARE(m_installation->ini(sav, "user", "full"), QStringLiteral("yes"));
        QCOMPARE(m_installation->ini(sav, "user", "Nick"), kFirst.nick);
        QCOMPARE(m_installation->ini(sav, "user", "Name"), kFirst.name);
        QCOMPARE(m_installation->ini(sav, "user", "Last"), kFirst.last);
        QCOMPARE(m_installation->ini(sav, "user", "E-Mail"), kFirst.email);
        QCOMPARE(m_installation->ini(sav, "user", "Comment"), kFirst.comment);
        // The rest came from the template.
        QCOMPARE(m_installation->ini(sav, "Last", "Status"), QStringLiteral("1"));
        QCOMPARE(m_installation->ini(sav, "personal", "count"), QStringLiteral("0"));
        QCOMPARE(m_installation->ini(sav, "Messages", "dnd"),
                 QStringLiteral("I am currently busy.  Please  \r\nDo not disturb me.\r\n"));

        QVERIFY(page()->loginButton()->isEnabled());
        QVERIFY(page()->addUserButton()->isEnabled());
        QCOMPARE(page()->userChooser()->count(), 1);
        QCOMPARE(page()->userChooser()->itemText(0), kFirst.nick);
        // Auto-login is ticked for the new user, which is why "Auto" is saved as 1 and the next
        // start logs in.
        QVERIFY(page()->autoLoginBox()->isChecked());
        QVERIFY(page()->profileLocked());
        QCOMPARE(page()->registerButton()->text(), QStringLiteral("Update"));
        QCOMPARE(m_t->client->sessionUser(), id);

        // Closing the first run saves into the new user's file, and the next
        // start loads that user and logs in.
        m_t->client->mainWindow()->setStatus(2);
        m_t->client->mainWindow()->close();
        // Status 2, set just before closing, lands in the new user's file, replacing the
        // template's 1.
        QCOMPARE(m_installation->ini(sav, "Last", "Status"), QStringLiteral("2"));
        QCOMPARE(m_installation->ini(sav, "Last", "Auto"), QStringLiteral("1"));
        // A second client on the same installation loads the saved user and logs in, so the button
        // reads "Log-off".
        TestClient next(*m_installation);
        QVERIFY(next.client->start());
        QCOMPARE(next.client->mainWindow()->systemMenu()->idCode(), id);
        QCOMPARE(next.client->mainWindow()->systemMenu()->profile(), kFirst);
        QCOMPARE(next.client->mainWindow()->systemMenu()->loginButton()->text(), QStringLiteral("Log-off"));
    }

    void addUserRegistersASecondUser()
    {
        startFirstRun();
        type(page(), kFirst);
        page()->registerButton()->click();
        const QString first = page()->idCode();
        page()->setCurrentIndex(SystemMenuPage::LoginTab);

        // All-zero draws give the base and addends noted below, so the second ID code is fixed.
        m_t->random->draws = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        // Add User clears the ID and profile, unlocks the boxes, disables Login and switches to My
        // Info, ready for a new registration.
        page()->addUserButton()->click();
        QVERIFY(!page()->loginButton()->isEnabled());
        QVERIFY(page()->idCode().isEmpty());
        QCOMPARE(page()->registerButton()->text(), QStringLiteral("Register"));
        QVERIFY(!page()->profileLocked());
        QCOMPARE(page()->profile(), Profile{});
        QCOMPARE(page()->currentIndex(), int(SystemMenuPage::MyInfoTab));

        type(page(), kSecond);
        page()->registerButton()->click();
        // Base 11111, addends 1: z 122, Z 90, Z 90, z 122, s 115.
        const QString second = QStringLiteral("1111142247ZZ@X");
        QCOMPARE(page()->idCode(), second);
        QCOMPARE(m_installation->registeredUsers(), (QStringList{first, second}));
        QCOMPARE(m_installation->ini("startup.ini", "general", "users"), QStringLiteral("2"));
        QCOMPARE(page()->userChooser()->count(), 2);
        QCOMPARE(page()->userChooser()->itemText(1), kSecond.nick);
        QCOMPARE(page()->userChooser()->currentIndex(), 0);  // appended, not selected
        QVERIFY(page()->loginButton()->isEnabled());
        QCOMPARE(m_installation->ini(second + ".sav", "user", "Nick"), kSecond.nick);
        // Registering a second user does not change who is in session.
        QCOMPARE(m_t->client->sessionUser(), first);
    }

    void listsStayWithTheUserWhoOwnsThem()
    {
        // A user loaded at start-up registers another one; closing saves the
        // loaded user's lists into the loaded user's file, not the new one's.
        m_installation = std::make_unique<Installation>();
        UserSettings alice;
        alice.profile = Profile{"alice", "A", "L", "alice@x", "c"};
        // The personal list is only set so that alice's settings are not empty. The checks below
        // look at status and at the new user's list count.
        alice.personal = {contact("1111111111AAAA", "A")};
        alice.dndMessage = QStringLiteral("d");
        alice.awayMessage = QStringLiteral("a");
        m_installation->addUser(QStringLiteral("1234567890ALIC"), alice);
        m_t = std::make_unique<TestClient>(*m_installation);
        QVERIFY(m_t->client->start());
        page()->addUserButton()->click();
        type(page(), kSecond);
        page()->registerButton()->click();
        const QString second = page()->idCode();
        // Only the length is checked, since this ID depends on whatever draws remain at this
        // point.
        QCOMPARE(second.size(), 14);
        m_t->client->mainWindow()->setStatus(3);
        m_t->client->mainWindow()->close();
        // The loaded user's status, 3, goes into the loaded user's file. The new user keeps the
        // template's status 1 and a personal count of 0.
        QCOMPARE(m_installation->ini("1234567890ALIC.sav", "Last", "Status"), QStringLiteral("3"));
        QCOMPARE(m_installation->ini(second + ".sav", "Last", "Status"), QStringLiteral("1"));
        QCOMPARE(m_installation->ini(second + ".sav", "personal", "count"), QStringLiteral("0"));
    }

    void incompleteProfileIsRefused_data()
    {
        QTest::addColumn<Profile>("profile");
        // Each row breaks one field while the others hold something. The e-mail row shows that
        // three characters are refused.
        QTest::newRow("e-mail of three characters") << Profile{"n", "a", "l", "abc", "c"};
        QTest::newRow("empty comment") << Profile{"n", "a", "l", "abcd", ""};
        QTest::newRow("empty nickname") << Profile{"", "a", "l", "abcd", "c"};
    }
    void incompleteProfileIsRefused()
    {
        QFETCH(Profile, profile);
        startFirstRun();
        type(page(), profile);
        page()->registerButton()->click();
        QCOMPARE(m_t->prompter->shown.size(), 1);
        const Prompter::Box &box = m_t->prompter->shown.first();
        QCOMPARE(box.text, QStringLiteral("You must fill all fields."));
        QCOMPARE(box.title, QStringLiteral("User Registration"));
        QCOMPARE(box.icon, Prompter::Icon::Critical);
        // The refusal is a critical box shown in the foreground, titled "User Registration".
        QVERIFY(box.foreground);
        QVERIFY(page()->idCode().isEmpty());
        QCOMPARE(page()->registerButton()->text(), QStringLiteral("Register"));
        QVERIFY(!page()->profileLocked());
        QVERIFY(!QFile::exists(m_installation->configPath("regusers.sav")));
        QCOMPARE(m_installation->ini("startup.ini", "general", "users"), QStringLiteral("0"));
        // No seeding happened, so the profile is checked before any random draw is made for an ID
        // code.
        QCOMPARE(m_t->random->seeds, 0);
    }

    void noHalfUserWithoutAUsableTemplate_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("template missing") << "missing";
        QTest::newRow("template status not a number") << "status";
        QTest::newRow("e-mail that cannot stand in a file name") << "email";
    }
    void noHalfUserWithoutAUsableTemplate()
    {
        QFETCH(QString, damage);
        startFirstRun();
        Profile profile = kFirst;
        // Two rows damage proforma.sav itself. The third keeps the template but gives an e-mail
        // with a "/", which cannot appear in a file name.
        if (damage == "missing")
            QFile::remove(m_installation->configPath("proforma.sav"));
        else if (damage == "status")
            m_installation->setIni("proforma.sav", "Last", "Status", "x");
        else
            profile.email = QStringLiteral("a/b@x");
        type(page(), profile);
        page()->registerButton()->click();

        QCOMPARE(m_t->prompter->shown.size(), 1);
        QCOMPARE(m_t->prompter->shown.first().icon, Prompter::Icon::Critical);
        // For template damage, the message names the template's full path. The e-mail case only
        // checks that a critical box appeared.
        if (damage != "email")
            QVERIFY(m_t->prompter->shown.first().text.contains(m_installation->configPath("proforma.sav")));
        QVERIFY(page()->idCode().isEmpty());
        QVERIFY(!page()->profileLocked());
        QVERIFY(!page()->loginButton()->isEnabled());
        QVERIFY(m_installation->registeredUsers().isEmpty());
        QCOMPARE(m_installation->ini("startup.ini", "general", "users"), QStringLiteral("0"));
        // Apart from the template and the user list, no .sav file may exist, so no per-user file
        // was left half-written.
        QStringList settingsFiles = QDir(m_installation->configPath()).entryList({"*.sav"}, QDir::Files);
        settingsFiles.removeAll("proforma.sav");
        settingsFiles.removeAll("regusers.sav");
        QCOMPARE(settingsFiles, QStringList{});
    }

    void updateWithoutChangesKeepsTheUser()
    {
        startFirstRun();
        type(page(), kFirst);
        page()->registerButton()->click();
        const QString id = page()->idCode();
        const QString sav = m_installation->configPath(id + ".sav");
        QFile before(sav);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The file's bytes are kept so that an unchanged re-registration can be shown to leave
        // them identical.
        const QByteArray bytes = before.readAll();

        // Clicking "Update" only unlocks the boxes and turns the button back to "Register".
        // Nothing is saved until the next click.
        page()->registerButton()->click();  // "Update"
        QVERIFY(!page()->profileLocked());
        QCOMPARE(page()->registerButton()->text(), QStringLiteral("Register"));
        page()->registerButton()->click();  // "Register" with the same values
        QVERIFY(page()->profileLocked());
        // Registering the same values again keeps the existing ID and user count instead of
        // creating another user.
        QCOMPARE(page()->idCode(), id);
        QCOMPARE(m_installation->registeredUsers(), QStringList{id});
        QCOMPARE(m_installation->ini("startup.ini", "general", "users"), QStringLiteral("1"));
        QFile after(sav);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);

        // A changed nickname is saved, but the chooser keeps the old one until the next start.
        page()->registerButton()->click();
        // Box 0 holds the nickname, as the "Nick" check below confirms.
        page()->profileBox(0)->setText(QStringLiteral("renamed"));
        page()->registerButton()->click();
        QCOMPARE(m_installation->ini(id + ".sav", "user", "Nick"), QStringLiteral("renamed"));
        QCOMPARE(page()->userChooser()->itemText(0), kFirst.nick);
    }

    void setupMustBeComplete_data()
    {
        QTest::addColumn<int>("emptied");  // 6..9: Text6..Text9
        QTest::newRow("server address") << 6;
        QTest::newRow("server port") << 7;
        QTest::newRow("DND message") << 8;
        QTest::newRow("Away message") << 9;
    }
    void setupMustBeComplete()
    {
        QFETCH(int, emptied);
        startFirstRun();
        page()->setCurrentIndex(SystemMenuPage::SetupTab);
        QVERIFY(m_t->prompter->shown.isEmpty());  // leaving "My Info" with empty boxes is never checked
        switch (emptied) {
        case 6: page()->serverBox()->clear(); break;
        case 7: page()->portBox()->clear(); break;
        case 8: page()->dndBox()->clear(); break;
        case 9: page()->awayBox()->clear(); break;
        }
        // Leaving Setup with one of its four boxes empty shows exactly one critical "Setup" box
        // and keeps the Setup tab current.
        page()->setCurrentIndex(SystemMenuPage::LoginTab);
        QCOMPARE(m_t->prompter->shown.size(), 1);
        QCOMPARE(m_t->prompter->shown.first().text, QStringLiteral("Please fill all fields."));
        QCOMPARE(m_t->prompter->shown.first().title, QStringLiteral("Setup"));
        QCOMPARE(m_t->prompter->shown.first().icon, Prompter::Icon::Critical);
        QCOMPARE(page()->currentIndex(), int(SystemMenuPage::SetupTab));

        // Once all four boxes hold text, leaving Setup goes through with no new prompt, since the
        // count stays at 1.
        page()->serverBox()->setText("h");
        page()->portBox()->setText("1");
        page()->dndBox()->setPlainText("d");
        page()->awayBox()->setPlainText("a");
        page()->setCurrentIndex(SystemMenuPage::MyInfoTab);
        QCOMPARE(m_t->prompter->shown.size(), 1);
        QCOMPARE(page()->currentIndex(), int(SystemMenuPage::MyInfoTab));
    }
};


QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
