#pragma once

#include "inistore.h"
#include "peerhost.h"
#include "recordstore.h"

#include <QObject>

class ConfigFolder;
class MainWindow;

// The client's side of what peer intake needs: the main window's status and
// texts, the current user's conversation log and contact file. Sounds, the
// flasher and the Addition Request dialog are announced as signals.
class ClientPeerHost : public QObject, public PeerHost
{
    Q_OBJECT

public:
    ClientPeerHost(MainWindow &window, const ConfigFolder &folder, QObject *parent = nullptr);

    int ownStatus() const override;
    QString ownIdCode() const override;
    QString awayMessage() const override;
    QString dndMessage() const override;
    bool personalMode() const override;
    void logConversation(const QString &from, const QString &to, const QString &text) override;
    void writeContact(const QString &peer, const QString &key, const QString &value) override;
    QString readContact(const QString &peer, const QString &key) override;
    void playMessageSound() override { emit messageSoundRequested(); }
    void playRequestSound() override { emit requestSoundRequested(); }
    void startFlasher() override { emit flasherStartRequested(); }
    void showAdditionRequest() override { emit additionRequestCompleted(); }

signals:
    void messageSoundRequested();
    void requestSoundRequested();
    void flasherStartRequested();
    void additionRequestCompleted();

private:
    MainWindow &m_window;
    const ConfigFolder &m_folder;
    RecordStore m_log;
    IniStore m_contacts;
};
