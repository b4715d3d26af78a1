/*
 * Runs user registration on the System Menu page. pressRegister treats Command2's caption as the
 * lock state, checks the profile, makes an ID-CODE for a first registration and has
 * registerNewUser copy the template into the user's settings file, count the user in startup.ini
 * and append the ID-CODE to the registered-users records; it then writes the profile and locks the
 * page. The shared IniStore and RecordStore are pointed at different files along the way, so each
 * step sets its file first. Failures are shown through fail as critical foreground boxes.
 */
#include "registration.h"

#include "configfolder.h"
#include "idcode.h"
#include "inistore.h"
#include "prompter.h"
#include "randomsource.h"
#include "recordstore.h"
#include "systemmenupage.h"
#include "usersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("User Registration");
}

Registration::Registration(SystemMenuPage &page, const ConfigFolder &folder, IniStore &ini,
                           RecordStore &records, Prompter &prompter, RandomSource &random,
                           QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_folder(folder)
    , m_ini(ini)
    , m_records(records)
    , m_prompter(prompter)
    , m_random(random)
{
}

void Registration::regformat()
{
    m_page.setProfileLocked(true);
    m_page.registerButton()->setText(QStringLiteral("Update"));
}

void Registration::fail(const QString &text)
{
    Prompter::Box box{text, kTitle, Prompter::Icon::Critical};
    box.foreground = true;
    box.owner = m_page.window();
    m_prompter.show(box);
}

void Registration::pressRegister()
{
    QPushButton *button = m_page.registerButton();
    // The caption doubles as state: "Update" means a saved profile is locked, so pressing it only
    // unlocks the boxes for editing.
    if (button->text() == QLatin1String("Update")) {
        m_page.setProfileLocked(false);
        button->setText(QStringLiteral("Register"));
        return;
    }
    const Profile profile = m_page.profile();
    if (!idcode::registrationComplete(profile)) {
        fail(QStringLiteral("You must fill all fields."));
        return;
    }
    // An empty ID-CODE marks a user who was never registered; an existing code goes straight to
    // saving the profile.
    QString idCode = m_page.idCode();
    if (idCode.isEmpty()) {
        // This check runs before the code is made, because the e-mail's first characters become
        // part of the settings file name.
        const QString unusable = idcode::unusableFileNameCharacters(profile.email);
        if (!unusable.isEmpty()) {
            fail(QStringLiteral("The first four characters of the E-Mail become part of your ID-CODE and "
                                "of a file name, which cannot hold %1\rPlease check the E-Mail.")
                     .arg(unusable));
            return;
        }
        idCode = idcode::make(profile, m_random);
        m_page.setIdCode(idCode);
        if (!registerNewUser(idCode)) {
            // Clearing the display leaves the user unregistered, so the next press makes a fresh
            // ID-CODE.
            m_page.setIdCode(QString());
            return;
        }
    }
    // Updates also reach this point and rewrite the settings file of the ID-CODE shown.
    m_ini.setFile(m_folder.settingsFile(idCode));
    if (!usersettings::writeProfile(m_ini, profile)) {
        fail(QStringLiteral("Your information could not be saved in\r%1\r%2")
                 .arg(m_folder.settingsFile(idCode), m_ini.lastError()));
        return;
    }
    // Locks the boxes and sets the caption back to "Update" only after the profile was saved.
    regformat();
}

bool Registration::registerNewUser(const QString &idCode)
{
    // Everything that can refuse is checked before anything is written, and
    // what was written is taken back on a later failure: never half a user.
    const QString templatePath = m_folder.template_();
    // The template must be readable and must pass checkTemplate before any file is touched.
    m_ini.setFile(templatePath);
    QString problem;
    if (m_ini.fileState() != IniStore::FileState::Readable) {
        fail(QStringLiteral("The template of new users\r%1\ris missing or cannot be read. "
                            "Please reinstall Kestrelchatline.").arg(templatePath));
        return false;
    }
    if (!usersettings::checkTemplate(m_ini, &problem)) {
        fail(QStringLiteral("The template of new users\r%1\ris damaged: %2").arg(templatePath, problem));
        return false;
    }

    const QString settingsPath = m_folder.settingsFile(idCode);
    // A leftover file of the same name is removed first, because QFile::copy does not overwrite an
    // existing target.
    QFile::remove(settingsPath);
    if (!QFile::copy(templatePath, settingsPath)) {
        fail(QStringLiteral("The settings file\r%1\rcould not be created.").arg(settingsPath));
        return false;
    }
    // The copy keeps the template's permissions, so owner write is added to let the profile be
    // written into it.
    QFile::setPermissions(settingsPath, QFile::permissions(settingsPath) | QFile::WriteOwner);

    m_records.setFile(m_folder.registeredUsers());
    m_records.setSettingWord(kRegisteredUsersWord);
    m_ini.setFile(m_folder.startupIni());
    // AllRecords counts every record in the file, so the new count is that number plus one; for
    // example, two records give 3.
    const auto users = m_records.list(RecordStore::AllRecords);
    const QString previousUsers = m_ini.read(startupini::kSection, startupini::kUsers);
    // The records are read before the count is written, so a read error stops here with only the
    // copied settings file to remove.
    if (!m_records.ok()
        || m_ini.write(startupini::kSection, startupini::kUsers, QString::number(users.size() + 1)) != 0) {
        fail(QStringLiteral("The new user could not be counted:\r%1")
                 .arg(m_records.ok() ? m_ini.lastError() : m_records.lastError()));
        QFile::remove(settingsPath);
        return false;
    }
    if (m_records.append(idCode, RecordStore::RegisteredUser) != 0) {
        fail(QStringLiteral("The new user could not be registered:\r%1").arg(m_records.lastError()));
        // The rollback runs in reverse order: the saved count is restored first, then the copied
        // settings file is removed.
        m_ini.write(startupini::kSection, startupini::kUsers, previousUsers);
        QFile::remove(settingsPath);
        return false;
    }

    m_page.loginButton()->setEnabled(true);
    m_page.addUserButton()->setEnabled(true);
    // The nick is read from the page again, where it matches the profile that was just checked.
    m_page.userChooser()->addItem(m_page.profile().nick);
    m_page.autoLoginBox()->setChecked(true);
    emit userRegistered(idCode);
    return true;
}

void Registration::addUser()
{
    QPushButton *button = m_page.registerButton();
    m_page.loginButton()->setEnabled(false);
    // With the caption at "Update", pressRegister only unlocks the boxes; the ID-CODE and profile
    // are then cleared, and Login stays disabled until the next registration enables it.
    button->setText(QStringLiteral("Update"));
    pressRegister();
    m_page.setIdCode(QString());
    button->setText(QStringLiteral("Register"));
    m_page.setProfile(Profile{});
    m_page.setCurrentIndex(SystemMenuPage::MyInfoTab);
}

bool Registration::checkSetupLeft(int left)
{
    // Only leaving Setup is checked; leaving any other tab always passes.
    if (left != SystemMenuPage::SetupTab)
        return true;
    // All four boxes must be non-empty; text made only of spaces counts as filled.
    if (!m_page.serverBox()->text().isEmpty() && !m_page.portBox()->text().isEmpty()
        && !m_page.dndBox()->toPlainText().isEmpty() && !m_page.awayBox()->toPlainText().isEmpty())
        return true;
    m_prompter.critical(QStringLiteral("Please fill all fields."), QStringLiteral("Setup"), m_page.window());
    m_page.setCurrentIndex(SystemMenuPage::SetupTab);
    return false;
}
