#pragma once

#include "client.h"
#include "usersettings.h"

#include <QTemporaryDir>

#include <memory>

class FakePrompter;
class FakeTray;
class FixedRandom;
class FakeRouteProbe;
class RecordingSoundPlayer;
class RecordingOpener;
class RecordingStarter;

// A program folder in a temporary directory with the configuration folder as
// the installation lays it out, and helpers to put users into it.
class Installation
{
public:
    Installation();

    QString programFile() const;
    QString configPath(const QString &name = {}) const;
    ConfigFolder folder() const;

    // Writes a key of an INI file of the configuration folder.
    void setIni(const QString &file, const QString &section, const QString &key, const QString &value) const;
    QString ini(const QString &file, const QString &section, const QString &key) const;
    // Registers a user as a completed registration leaves it, without the GUI.
    void addUser(const QString &idCode, const UserSettings &settings) const;
    QStringList registeredUsers() const;
    // The peer port every installation of this test program uses.
    static quint16 peerPort();

private:
    QTemporaryDir m_dir;
};

// A client over an installation with recording fakes for every seam.
struct TestClient {
    explicit TestClient(const Installation &installation, bool trayAvailable = true);

    FakePrompter *prompter;
    RecordingOpener *opener;
    RecordingStarter *starter;
    FakeTray *tray;
    FixedRandom *random;
    FakeRouteProbe *routeProbe;
    RecordingSoundPlayer *sounds;
    std::unique_ptr<Client> client;
    int exitCode = -1;  // set when the client asks the program to end
};

// A contact entry whose fields are the tag followed by the field's name.
ContactEntry contact(const QString &idCode, const QString &tag);
