/*
 * Builds and runs the client program. Missing platform services get default implementations, and
 * start() checks the configuration folder, startup.ini, the user list and the current user's
 * settings; any failure shows a critical message and makes start() return false. loadMainWindow
 * creates the window, session, online list, intake, outbox and inbox in that order, because each
 * later part takes references to earlier ones. Leaving always runs unload, terminate, end: unload
 * saves lists and settings once, terminate restarts the program when a user switch asked for it,
 * and end emits finished. m_unloaded and m_ended make repeated calls do nothing.
 */
#include "client.h"

#include "contactlist.h"
#include "documentopener.h"
#include "flasher.h"
#include "idcode.h"
#include "images.h"
#include "mainwindow.h"
#include "noticedialog.h"
#include "programstarter.h"
#include "prompter.h"
#include "randomsource.h"
#include "registration.h"
#include "clientpeerhost.h"
#include "directorysession.h"
#include "inbox.h"
#include "intake.h"
#include "outbox.h"
#include "onlinelist.h"
#include "onlinesearch.h"
#include "searchtab.h"
#include "sounds.h"
#include "systemmenupage.h"
#include "trayicon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace {

// The title shown on critical messages, the tray icon and the first-run notice.
const QString kProductTitle = QStringLiteral("Kestrelchatline 98");

// The welcome notice of a first run, four lines joined by CR.
const QString kWelcome = QStringLiteral(
    "Welcome to Kestrelchatline 98 !!!\r"
    "You will have to register yourself as a user before using the service.\r"
    "Please fill your personal information in the specified boxes to register.\r"
    "Double Click the World Icon next to your computer's clock to open the program.");

// An ID-CODE read from regusers.sav names files: it must not reach outside the folder.
bool usableAsFileName(const QString &idCode)
{
    // An ID code is usable only if it has exactly kIdCodeLength characters and looksValid accepts
    // it. The characters after the first ten must also contain none that are unusable in a file
    // name.
    return idCode.size() == kIdCodeLength && idcode::unusableFileNameCharacters(idCode.mid(10)).isEmpty()
        && idcode::looksValid(idCode);
}

} // namespace

// The folder is the directory of the program file. Each platform service left null is replaced by
// a default, so a caller may supply any subset of them.
Client::Client(const QString &programFile, Platform platform, QObject *parent)
    : QObject(parent)
    , m_folder(QFileInfo(programFile).absolutePath())
    , m_programFile(programFile)
    , m_platform(std::move(platform))
    , m_personal(std::make_unique<ContactList>())
    , m_block(std::make_unique<ContactList>())
{
    if (!m_platform.prompter)
        m_platform.prompter = std::make_unique<QtPrompter>();
    if (!m_platform.opener)
        m_platform.opener = std::make_unique<QtDocumentOpener>();
    if (!m_platform.starter)
        m_platform.starter = std::make_unique<QtProgramStarter>();
    if (!m_platform.tray)
        m_platform.tray = std::make_unique<QtTrayIcon>();
    if (!m_platform.random)
        m_platform.random = std::make_unique<ClockRandomSource>();
    if (!m_platform.sounds)
        m_platform.sounds = std::make_unique<QtSoundPlayer>(m_folder.programFolder());
    if (!m_platform.routeProbe)
        m_platform.routeProbe = std::make_unique<SystemRouteProbe>();
}

Client::~Client()
{
    // m_notice is a child of the window; deleting it here, before the members are destroyed,
    // detaches it from its parent, so it is not deleted twice.
    delete m_notice;
}

// Setting m_unloaded makes any later unload() skip saving. The tray is removed only when the
// window, and with it the tray, was created. Returns false so start() can return its result.
bool Client::failStartup(const QString &text)
{
    // Nothing is saved on the way out: the files stay as they were found.
    m_unloaded = true;
    m_platform.prompter->critical(text, kProductTitle);
    if (m_window)
        m_platform.tray->remove();
    return false;
}

bool Client::start()
{
    if (!m_folder.exists())
        return failStartup(QStringLiteral("The configuration folder\r%1\ris missing. Please reinstall Kestrelchatline.")
                               .arg(m_folder.path()));
    m_ini.setFile(m_folder.startupIni());
    if (m_ini.fileState() != IniStore::FileState::Readable)
        return failStartup(QStringLiteral("The settings file\r%1\ris missing or cannot be read. Please reinstall Kestrelchatline.")
                               .arg(m_folder.startupIni()));

    const QString bind = m_ini.read(startupini::kSection, startupini::kBind).trimmed();
    // An empty bind gives a null address, meaning no bind; only a non-empty value that fails to
    // parse is an error.
    m_bind = QHostAddress(bind);
    if (!bind.isEmpty() && m_bind.isNull())
        return failStartup(QStringLiteral("The settings file\r%1\ris damaged: [general] bind is \"%2\", which is not an IP address.")
                               .arg(m_folder.startupIni(), bind));

    QString problem;
    const QString peerPort = m_ini.read(startupini::kSection, startupini::kPeerPort).trimmed();
    // The peer port is optional; when it is blank, m_peerPort keeps its initial value.
    if (!peerPort.isEmpty()) {
        const auto port = usersettings::readNumber(m_ini, startupini::kSection, startupini::kPeerPort, 1, 65535, &problem);
        if (!port)
            return failStartup(QStringLiteral("The settings file\r%1\ris damaged: %2").arg(m_folder.startupIni(), problem));
        m_peerPort = quint16(*port);
    }

    // The window must exist before the server and port boxes are filled.
    loadMainWindow();
    SystemMenuPage &page = *m_window->systemMenu();
    page.serverBox()->setText(m_ini.read(startupini::kSection, startupini::kServer));
    page.portBox()->setText(m_ini.read(startupini::kSection, startupini::kPort));

    const auto users = usersettings::readNumber(m_ini, startupini::kSection, startupini::kUsers, 0, 1000000, &problem);
    if (!users)
        return failStartup(QStringLiteral("The settings file\r%1\ris damaged: %2").arg(m_folder.startupIni(), problem));
    // With zero users this is a first run. Login and Add User are disabled, the My Info tab is
    // shown, and the notice is centred. start() returns true without reading the user list.
    if (*users == 0) {
        prepareFirstRunNotice();
        page.loginButton()->setEnabled(false);
        page.addUserButton()->setEnabled(false);
        page.setCurrentIndex(SystemMenuPage::MyInfoTab);
        m_window->showInitially();
        NoticeDialog &notice = noticeDialog();
        notice.show();
        if (QScreen *screen = notice.screen())
            notice.move(screen->availableGeometry().center() - notice.rect().center());
        return true;
    }

    m_records.setFile(m_folder.registeredUsers());
    m_records.setSettingWord(kRegisteredUsersWord);
    const auto records = m_records.list(RecordStore::RegisteredUsers);
    if (!m_records.ok())
        return failStartup(QStringLiteral("The list of users\r%1\rcannot be read: %2").arg(m_folder.registeredUsers(), m_records.lastError()));
    // Every ID code is checked before any of them is used to build a file path.
    for (const auto &record : records) {
        if (!usableAsFileName(record.sEvent))
            return failStartup(QStringLiteral("The list of users\r%1\ris damaged: \"%2\" is not an ID-CODE.")
                                   .arg(m_folder.registeredUsers(), record.sEvent));
    }

    page.userChooser()->clear();
    for (const auto &record : records) {
        // m_ini is pointed at each user's settings file in turn, only to read the nickname.
        m_ini.setFile(m_folder.settingsFile(record.sEvent));
        page.userChooser()->addItem(m_ini.read(QStringLiteral("user"), QStringLiteral("nick")));
    }

    m_ini.setFile(m_folder.startupIni());
    // Taking the maximum with 1 keeps the range valid for an empty list, and the size check then
    // catches it. For example, three users counted but none listed gives current = 1 > 0, and the
    // "lists none" message.
    const auto current = usersettings::readNumber(m_ini, QStringLiteral("General"), startupini::kCurrent, 1,
                                                  int(std::max<qsizetype>(records.size(), 1)), &problem);
    if (!current || *current > records.size())
        return failStartup(records.isEmpty()
            ? QStringLiteral("The settings file\r%1\rcounts %2 users, but\r%3\rlists none.")
                  .arg(m_folder.startupIni(), QString::number(*users), m_folder.registeredUsers())
            : QStringLiteral("The settings file\r%1\ris damaged: %2").arg(m_folder.startupIni(), problem));

    const QString idCode = records.at(*current - 1).sEvent;
    const QString settingsPath = m_folder.settingsFile(idCode);
    m_ini.setFile(settingsPath);
    if (m_ini.fileState() != IniStore::FileState::Readable)
        return failStartup(QStringLiteral("The settings file of the current user\r%1\ris missing or cannot be read.").arg(settingsPath));
    const auto settings = usersettings::load(m_ini, &problem);
    if (!settings)
        return failStartup(QStringLiteral("The settings file of the current user\r%1\ris damaged: %2").arg(settingsPath, problem));

    page.setProfile(settings->profile);
    page.userChooser()->setCurrentIndex(*current - 1);
    // The stored Current already equals the index plus one, so chooseUser returns before any
    // restart.
    chooseUser(*current - 1);
    page.setIdCode(idCode);
    // unload saves settings only for m_sessionUser.
    m_sessionUser = idCode;
    m_registration->regformat();
    applySettings(*settings);

    m_window->showInitially();
    if (page.autoLoginBox()->isChecked())
        page.loginButton()->click();
    return true;
}

// Sounds, window, list models and registration come first, then the session, the online list and
// the intake. connectOnlineList needs m_session, and startIntake needs the online list, session,
// flasher and sounds. The final enter(Off) reaches receivers connected in those steps.
void Client::loadMainWindow()
{
    m_sounds = std::make_unique<Sounds>(*m_platform.sounds);  // opens the message and request sounds
    m_window = std::make_unique<MainWindow>();
    SystemMenuPage &page = *m_window->systemMenu();
    m_window->personalListView()->setModel(m_personal.get());
    m_window->blockListView()->setModel(m_block.get());
    m_registration = std::make_unique<Registration>(page, m_folder, m_ini, m_records, *m_platform.prompter,
                                                    *m_platform.random);

    connect(page.registerButton(), &QPushButton::clicked, m_registration.get(), &Registration::pressRegister);
    connect(page.addUserButton(), &QPushButton::clicked, m_registration.get(), &Registration::addUser);
    connect(&page, &SystemMenuPage::tabLeft, m_registration.get(), &Registration::checkSetupLeft);
    // The first user registered in a run without a session user becomes it, so unload saves that
    // user's settings.
    connect(m_registration.get(), &Registration::userRegistered, this, [this](const QString &idCode) {
        if (m_sessionUser.isEmpty())
            m_sessionUser = idCode;
    });
    connect(page.loginButton(), &QPushButton::clicked, this, &Client::pressLogin);
    connect(page.userChooser(), &QComboBox::activated, this, &Client::chooseUser);
    connect(m_window.get(), &MainWindow::closeRequested, this, &Client::queryUnload);

    m_window->setHidesWhenMinimized(m_platform.tray->isAvailable());
    m_platform.tray->create(images::programIcon(), kProductTitle);
    connect(m_platform.tray.get(), &TrayIcon::doubleClicked, this, &Client::trayDoubleClicked);
    m_flasher = std::make_unique<Flasher>(*m_platform.tray, [this] { return m_window->status(); });
    m_flasher->stop();
    connectSession();
    connectOnlineList();
    startIntake();
    m_window->searchTab()->field()->setCurrentIndex(0);
    m_session->enter(DirectorySession::State::Off);
}

namespace {

// What a double-click on a user of the online list leads to.
class ClientListActions : public OnlineListActions
{
public:
    // Forwards double-clicks on the online list to the inbox or the outbox.
    ClientListActions(Outbox &outbox, Inbox &inbox) : m_outbox(outbox), m_inbox(inbox) {}
    void showMessage(const QString &idCode, int mode) override { m_inbox.showMessage(idCode, mode); }
    void openSendSlot(const QString &idCode, const QString &nick, const QString &name, const QString &last,
                      const QString &email, const QString &comment, const QString &address) override
    {
        m_outbox.openSendSlot({idCode, nick, name, last, email, comment, address});
    }

private:
    Outbox &m_outbox;
    Inbox &m_inbox;
};

} // namespace

void Client::startIntake()
{
    // Creates the peer host, intake, outbox and inbox. A failure to listen is only reported; the
    // client keeps running without receiving messages.
    m_peerHost = std::make_unique<ClientPeerHost>(*m_window, m_folder);
    m_intake = std::make_unique<Intake>(*m_onlineList, *m_personal, *m_block, m_messages, m_requests, *m_peerHost);
    // Logging off closes every incoming connection.
    connect(m_session.get(), &DirectorySession::offEntered, m_intake.get(), &Intake::closeAll);
    connect(m_peerHost.get(), &ClientPeerHost::flasherStartRequested, m_flasher.get(), &Flasher::start);
    connect(m_peerHost.get(), &ClientPeerHost::messageSoundRequested, m_sounds.get(), &Sounds::playMessageSound);
    connect(m_peerHost.get(), &ClientPeerHost::requestSoundRequested, m_sounds.get(), &Sounds::playRequestSound);

    m_outbox = std::make_unique<Outbox>(*m_window->outboxPage(), *m_peerHost, *m_platform.prompter);
    m_outbox->setPeerPort(m_peerPort);
    m_outbox->setBindAddress(m_bind);
    m_outbox->setShowPage([this] { m_window->showPage(MainWindow::OutgoingMessages); });
    m_outbox->setFocusAfterSending([this] { m_onlineList->view(m_onlineList->shownView())->setFocus(); });
    m_inbox = std::make_unique<Inbox>(*m_window->inboxPage(), *m_onlineList, m_messages, *m_intake,
                                      *m_outbox, *m_peerHost, *m_platform.prompter, *m_platform.opener);
    m_inbox->setShowPage([this] { m_window->showPage(MainWindow::IncomingMessages); });
    m_inbox->setStopFlasher([this] { m_flasher->stop(); });
    connect(m_inbox.get(), &Inbox::soundRequested, m_sounds.get(), qOverload<int>(&Sounds::play));
    // The client owns the actions; the online list keeps only a pointer to them.
    m_listActions = std::make_unique<ClientListActions>(*m_outbox, *m_inbox);
    m_onlineList->setActions(m_listActions.get());
    QString error;
    if (!m_intake->listen(m_bind, m_peerPort, &error)) {
        // The message names the bind address only when one is set.
        const QString where = m_bind.isNull() ? QStringLiteral("port %1").arg(m_peerPort)
                                              : QStringLiteral("port %1 of %2").arg(m_peerPort).arg(m_bind.toString());
        m_platform.prompter->critical(
            QStringLiteral("Messages from other users cannot be received: the peer %1 cannot be listened on.\r%2\r"
                           "Another program, or another Kestrelchatline, may be using it.").arg(where, error),
            kProductTitle);
    }
}

void Client::connectOnlineList()
{
    MainWindow &w = *m_window;
    m_onlineList = std::make_unique<OnlineList>(std::array<QTreeView *, 2>{w.onlineView(0), w.onlineView(1)},
                                                w.listPicture(), *m_personal, *m_block);
    OnlineList &list = *m_onlineList;
    // The online list asks the session whether it is on, rather than keeping its own copy.
    list.setSessionOn([this] { return m_session->isOn(); });
    // The session hands directory announcements to the online list.
    m_session->setSink(&list);
    connect(m_session.get(), &DirectorySession::offEntered, &list, &OnlineList::showOffline);
    connect(m_session.get(), &DirectorySession::connectingEntered, &list, &OnlineList::showConnecting);
    connect(m_session.get(), &DirectorySession::onEntered, &list, &OnlineList::showOn);
    connect(w.personalModeBox(), &QCheckBox::toggled, &list, &OnlineList::setPersonalMode);
    connect(w.listViewAction(), &QAction::triggered, &list, [&list] { list.setDetails(false); });
    connect(w.detailsViewAction(), &QAction::triggered, &list, [&list] { list.setDetails(true); });

    m_search = std::make_unique<OnlineSearch>(*w.searchTab(), list, *m_platform.prompter);
    QPushButton *searchButton = w.searchTab()->searchButton();
    // Search is enabled only while the session is on.
    connect(m_session.get(), &DirectorySession::offEntered, searchButton, [searchButton] { searchButton->setEnabled(false); });
    connect(m_session.get(), &DirectorySession::onEntered, searchButton, [searchButton] { searchButton->setEnabled(true); });
}

void Client::connectSession()
{
    m_session = std::make_unique<DirectorySession>(*m_window->systemMenu(), *m_platform.prompter, *m_platform.routeProbe);
    DirectorySession &session = *m_session;
    session.setDialogOwner(m_window.get());
    session.setStatusSource([this] { return m_window->status(); });
    session.setBindAddress(m_bind);
    session.setMediaFolder(m_folder.programFolder());
    // Logging off stops the flasher and drops messages not yet read.
    connect(&session, &DirectorySession::offEntered, this, [this] {
        m_flasher->stopAtLogoff();
        m_messages.clear();
    });
    connect(&session, &DirectorySession::onEntered, this, [this] {
        // On login, the tray picture follows the current status.
        m_platform.tray->setPicture(images::imageList1(m_window->status()));
        m_platform.tray->refresh();
    });
    connect(&session, &DirectorySession::restoreWindowRequested, m_window.get(), &MainWindow::restore);
    connect(&session, &DirectorySession::loginTabRequested, this, [this] {
        m_window->showPage(MainWindow::SystemMenu);
        m_window->systemMenu()->setCurrentIndex(SystemMenuPage::LoginTab);
    });
    connect(&session, &DirectorySession::handOverRequested, this, &Client::handOver);
}

// Restores the window. While the flasher runs, it also opens the first complete message and stops
// there.
void Client::trayDoubleClicked()
{
    m_window->restore();
    if (!m_flasher->isRunning())
        return;
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).complete()) {
            m_inbox->showMessage(m_messages.at(i).idCode, 0);
            return;
        }
    }
}

void Client::handOver()
{
    // The launcher brings the client back once the network is up. Without a
    // launcher to hand over to, closing would leave the user with nothing.
    const QString launcher = m_folder.programFolder() + QStringLiteral(KESTREL_LAUNCHER_FILE);
    // Once the launcher has started, the client quits; otherwise it stays open, tells the user,
    // and returns to Off.
    if (m_platform.starter->start(launcher, {}, m_folder.programFolder(), ProgramStarter::WindowState::Minimized)) {
        queryUnload();
        return;
    }
    m_window->restore();
    m_platform.prompter->show(Prompter::Box{
        QStringLiteral("You are not connected to the Internet.\rPlease connect and try again."),
        QStringLiteral("No Internet Connection"), Prompter::Icon::Critical, Prompter::Buttons::Ok, false, m_window.get()});
    m_session->enter(DirectorySession::State::Off);
}

void Client::prepareFirstRunNotice()
{
    NoticeDialog &notice = noticeDialog();
    notice.setWindowTitle(QStringLiteral("User Registration"));
    notice.setHeadline(kProductTitle);
    notice.setPicture(images::imageList3(4));
    notice.setText(kWelcome);
}

NoticeDialog &Client::noticeDialog()
{
    // Created on first use, with the main window as parent.
    if (!m_notice)
        m_notice = new NoticeDialog(m_window.get());
    return *m_notice;
}

void Client::applySettings(const UserSettings &settings)
{
    // Personal List entries were saved top first and are inserted at the top
    // one after the other; the Block List keeps the saved order.
    for (const ContactEntry &entry : settings.personal)
        m_personal->insertEntry(0, entry);
    for (const ContactEntry &entry : settings.block)
        m_block->appendEntry(entry);
    SystemMenuPage &page = *m_window->systemMenu();
    page.setDndMessage(settings.dndMessage);
    page.setAwayMessage(settings.awayMessage);
    m_window->setStatus(settings.status);
    m_window->personalModeBox()->setChecked(settings.personalMode);
    page.autoLoginBox()->setChecked(settings.autoLogin);
}

// The action follows the button caption; any other caption does nothing.
void Client::pressLogin()
{
    const QString caption = m_window->systemMenu()->loginButton()->text();
    if (caption == QLatin1String("Login")) {
        // A login from the button turns reconnecting off before connecting.
        m_session->setReconnect(false);
        m_session->enter(DirectorySession::State::Connecting);
    } else if (caption == QLatin1String("Log-off")) {
        if (!m_messages.isEmpty() && !askPendingMessages())
            return;
        m_session->enter(DirectorySession::State::Off);
    }
}

bool Client::askPendingMessages()
{
    Prompter::Box box{QStringLiteral("Your unreaded messages will be avilable only\r"
                                     "through the Conversation Dialog if you disconnect."),
                      QStringLiteral("Messages Pending"), Prompter::Icon::Information, Prompter::Buttons::OkCancel};
    box.owner = m_window.get();
    // Only Cancel refuses; Ok, and any other answer, lets the caller go on.
    return m_platform.prompter->show(box) != Prompter::Answer::Cancel;
}

// Choosing the user already stored as Current does nothing. Any other choice stores the new index
// plus one and restarts the program through the usual unload, terminate, end sequence. m_windowIni
// is used, so m_ini keeps pointing where it was.
void Client::chooseUser(int index)
{
    m_windowIni.setFile(m_folder.startupIni());
    const QString current = m_windowIni.read(QStringLiteral("General"), startupini::kCurrent);
    if (current.trimmed() == QString::number(index + 1))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_windowIni.write(QStringLiteral("General"), QStringLiteral("Current"), QString::number(index + 1));
    m_restart = true;
    unload();
    terminate();
    QApplication::restoreOverrideCursor();
    end(0);
}

// Ignored after end(). Leaving with messages pending needs the user's consent.
void Client::queryUnload()
{
    if (m_ended)
        return;
    if (!m_messages.isEmpty() && !askPendingMessages())
        return;
    unload();
    terminate();
    end(0);
}

// The same exit as queryUnload, without asking about pending messages.
void Client::shutdown()
{
    if (m_ended)
        return;
    unload();
    terminate();
    end(0);
}

// Saves the session user's lists and settings, then writes the server and port to startup.ini in
// one batch. All failures are shown together in one message. Then the session is shut down, the
// tray is removed, and windows owned by the main window are closed before it is hidden.
void Client::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    SystemMenuPage &page = *m_window->systemMenu();
    QStringList failures;
    if (!m_sessionUser.isEmpty()) {
        UserSettings settings;
        settings.personal = m_personal->entries();
        settings.block = m_block->entries();
        settings.status = m_window->status();
        settings.personalMode = m_window->personalModeBox()->isChecked();
        settings.autoLogin = page.autoLoginBox()->isChecked();
        settings.dndMessage = page.dndMessage();
        settings.awayMessage = page.awayMessage();
        m_ini.setFile(m_folder.settingsFile(m_sessionUser));
        if (!usersettings::saveListsAndSettings(m_ini, settings))
            failures << QStringLiteral("%1: %2").arg(m_ini.file(), m_ini.lastError());
    }
    m_ini.setFile(m_folder.startupIni());
    // The batch collects both writes so that commit() stores them together and reports a single
    // result.
    IniBatch batch(m_ini);
    m_ini.write(startupini::kSection, startupini::kServer, page.serverBox()->text());
    m_ini.write(startupini::kSection, startupini::kPort, page.portBox()->text());
    if (!batch.commit())
        failures << QStringLiteral("%1: %2").arg(m_ini.file(), m_ini.lastError());
    if (!failures.isEmpty())
        m_platform.prompter->critical(QStringLiteral("Your lists and settings could not be saved:\r") + failures.join(u'\r'),
                                      kProductTitle);
    m_session->shutdown();
    m_platform.tray->remove();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Only top-level windows whose parent is the main window are closed.
        if (window != m_window.get() && window->isWindow() && window->parentWidget() == m_window.get())
            window->close();
    }
    m_window->hide();
}

void Client::terminate()
{
    // Cleared after starting, so the program is started again at most once.
    if (m_restart) {
        m_platform.starter->start(m_programFile, {}, m_folder.programFolder(), ProgramStarter::WindowState::Normal);
        m_restart = false;
    }
}

void Client::end(int exitCode)
{
    // m_ended is set before the signal, so a queryUnload or shutdown reached from its handlers
    // returns at once.
    m_ended = true;
    emit finished(exitCode);
}
