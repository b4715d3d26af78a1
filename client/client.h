#pragma once

#include "configfolder.h"
#include "inistore.h"
#include "messagequeue.h"
#include "recordstore.h"
#include "requesttable.h"
#include "documentopener.h"
#include "noticedialog.h"
#include "programstarter.h"
#include "prompter.h"
#include "randomsource.h"
#include "routeprobe.h"
#include "soundplayer.h"
#include "trayicon.h"
#include "usersettings.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <memory>

class ContactList;
class MainWindow;
class Registration;
class DirectorySession;
class ClientPeerHost;
class Flasher;
class Inbox;
class Sounds;
class Intake;
class Outbox;
class OnlineList;
class OnlineListActions;
class OnlineSearch;

// The platform seams a client talks through; production and tests fill them differently.
struct Platform {
    std::unique_ptr<Prompter> prompter;
    std::unique_ptr<DocumentOpener> opener;
    std::unique_ptr<ProgramStarter> starter;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<RandomSource> random;
    std::unique_ptr<RouteProbe> routeProbe;
    std::unique_ptr<SoundPlayer> sounds;
};

// One running client: its windows, tables, stores, sockets and timers. Several
// may live in one process, each with its own program folder.
class Client : public QObject
{
    Q_OBJECT

public:
    // programFile is the client's program, started again at a user switch; the
    // configuration folder and the media are beside it.
    Client(const QString &programFile, Platform platform, QObject *parent = nullptr);
    ~Client() override;

    // The start-up procedure. Returns false when the installation or the
    // current user's files are unusable: a box has said why, nothing was
    // written, and the program should end.
    bool start();

    // Saves as a normal close does, without asking about pending messages, and
    // ends: for the end of the desktop session and for termination signals.
    void shutdown();

    const ConfigFolder &folder() const { return m_folder; }
    MainWindow *mainWindow() const { return m_window.get(); }
    NoticeDialog *notice() const { return m_notice; }
    Registration *registration() const { return m_registration.get(); }
    DirectorySession &session() const { return *m_session; }
    OnlineList &onlineList() const { return *m_onlineList; }
    OnlineSearch &search() const { return *m_search; }
    Intake &intake() const { return *m_intake; }
    Outbox &outbox() const { return *m_outbox; }
    Flasher &flasher() const { return *m_flasher; }
    Inbox &inbox() const { return *m_inbox; }
    Sounds &sounds() const { return *m_sounds; }
    ClientPeerHost &peerHost() const { return *m_peerHost; }
    RequestTable &requests() { return m_requests; }
    ContactList &personalList() const { return *m_personal; }
    ContactList &blockList() const { return *m_block; }
    MessageQueue &messages() { return m_messages; }
    TrayIcon &tray() const { return *m_platform.tray; }

    // The user whose lists and settings the window holds: the one loaded at
    // start-up, or else the first one registered in this run.
    QString sessionUser() const { return m_sessionUser; }
    bool ended() const { return m_ended; }

signals:
    // The program should end now with this exit status.
    void finished(int exitCode);

private:
    void loadMainWindow();
    bool failStartup(const QString &text);
    void prepareFirstRunNotice();
    void applySettings(const UserSettings &settings);
    void pressLogin();
    void chooseUser(int index);
    void queryUnload();
    bool askPendingMessages();
    void unload();
    void terminate();
    void end(int exitCode);
    void connectSession();
    void connectOnlineList();
    void startIntake();
    void handOver();
    void trayDoubleClicked();
    NoticeDialog &noticeDialog();

    ConfigFolder m_folder;
    QString m_programFile;
    Platform m_platform;
    IniStore m_ini;        // the shared procedures' store
    IniStore m_windowIni;  // the main window's own store
    RecordStore m_records;
    MessageQueue m_messages;
    RequestTable m_requests;
    std::unique_ptr<ContactList> m_personal;
    std::unique_ptr<ContactList> m_block;
    std::unique_ptr<Sounds> m_sounds;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Flasher> m_flasher;
    std::unique_ptr<DirectorySession> m_session;
    std::unique_ptr<OnlineList> m_onlineList;
    std::unique_ptr<OnlineSearch> m_search;
    std::unique_ptr<ClientPeerHost> m_peerHost;
    std::unique_ptr<Intake> m_intake;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<Inbox> m_inbox;
    std::unique_ptr<OnlineListActions> m_listActions;
    std::unique_ptr<Registration> m_registration;
    QPointer<NoticeDialog> m_notice;
    QString m_sessionUser;
    QHostAddress m_bind;
    quint16 m_peerPort = 515;
    bool m_restart = false;   // the user chooser's "change" mark
    bool m_unloaded = false;
    bool m_ended = false;
};
