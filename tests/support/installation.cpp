/*
 * Sets up a program installation for tests. The constructor copies the configuration folder from
 * the source tree and points startup.ini at a refused directory port and a per-process peer port.
 * The helpers read and write ini keys, add registered users and list them through IniStore and
 * RecordStore. TestClient builds a Client over that installation with a Platform made of fakes,
 * and keeps plain pointers to each fake so tests can drive and inspect them. contact() makes a
 * ContactEntry with predictable field values.
 */
#include "installation.h"

#include "fakes.h"
#include "inistore.h"
#include "recordstore.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTest>

namespace {

void copyFolder(const QString &from, const QString &to)
{
    // Only files directly in from are copied, without subfolders, and QFile::copy leaves an
    // existing target untouched.
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

} // namespace

Installation::Installation()
{
    // The copy must come first: the setIni calls below write into the copied startup.ini.
    copyFolder(QStringLiteral(KESTREL_INSTALL_SOURCE "/Kestrelchatline Configuration"), configPath());
    // Nothing listens on port 1: a login that no test asked for is refused at once.
    setIni(QStringLiteral("startup.ini"), QStringLiteral("general"), QStringLiteral("port"), QStringLiteral("1"));
    // Test programs run side by side: each listens for peers on a port of its own.
    setIni(QStringLiteral("startup.ini"), QStringLiteral("general"), QStringLiteral("peerport"),
           QString::number(peerPort()));
}

// For example, pid 54321 gives 10000 + 14321 = 24321; every result lies between 10000 and 29999.
quint16 Installation::peerPort()
{
    // Below the system's ephemeral ports, which outgoing connections take.
    return quint16(10000 + QCoreApplication::applicationPid() % 20000);
}

QString Installation::programFile() const
{
    return m_dir.filePath(QStringLiteral("kestrelchatline"));
}

QString Installation::configPath(const QString &name) const
{
    const QString folder = m_dir.filePath(QStringLiteral("Kestrelchatline Configuration"));
    // An empty name gives the folder itself, with no trailing slash.
    return name.isEmpty() ? folder : folder + u'/' + name;
}

ConfigFolder Installation::folder() const
{
    // Built from the installation's root, not from the configuration folder.
    return ConfigFolder(m_dir.path());
}

void Installation::setIni(const QString &file, const QString &section, const QString &key, const QString &value) const
{
    IniStore store;
    store.setFile(configPath(file));
    store.write(section, key, value);
}

QString Installation::ini(const QString &file, const QString &section, const QString &key) const
{
    IniStore store;
    store.setFile(configPath(file));
    return store.read(section, key);
}

void Installation::addUser(const QString &idCode, const UserSettings &settings) const
{
    // The user's .sav starts as a copy of proforma.sav, and the profile, lists and settings are
    // then written into it.
    QFile::copy(configPath(QStringLiteral("proforma.sav")), configPath(idCode + QStringLiteral(".sav")));
    IniStore store;
    store.setFile(configPath(idCode + QStringLiteral(".sav")));
    usersettings::writeProfile(store, settings.profile);
    usersettings::saveListsAndSettings(store, settings);
    RecordStore records;
    records.setFile(configPath(QStringLiteral("regusers.sav")));
    // The count is read before the append, so users becomes the earlier record count plus one;
    // with two records already there, it is written as 3.
    const qint64 count = records.count(RecordStore::AllRecords);
    records.append(idCode, RecordStore::RegisteredUser);
    setIni(QStringLiteral("startup.ini"), QStringLiteral("general"), QStringLiteral("users"), QString::number(count + 1));
}

QStringList Installation::registeredUsers() const
{
    RecordStore records;
    records.setFile(configPath(QStringLiteral("regusers.sav")));
    QStringList out;
    // Each registered user's id code is read back from the record's sEvent, where addUser's append
    // is expected to put it.
    for (const auto &record : records.list(RecordStore::RegisteredUsers))
        out << record.sEvent;
    return out;
}

TestClient::TestClient(const Installation &installation, bool trayAvailable)
{
    Platform platform;
    auto prompterOwned = std::make_unique<FakePrompter>();
    auto openerOwned = std::make_unique<RecordingOpener>();
    auto starterOwned = std::make_unique<RecordingStarter>();
    auto trayOwned = std::make_unique<FakeTray>(trayAvailable);
    auto randomOwned = std::make_unique<FixedRandom>();
    auto probeOwned = std::make_unique<FakeRouteProbe>();
    // Each raw pointer is taken before its unique_ptr is moved into the platform, since a
    // moved-from unique_ptr is null. Client then owns the fakes, so these pointers stay valid only
    // while client lives.
    routeProbe = probeOwned.get();
    platform.routeProbe = std::move(probeOwned);
    auto soundsOwned = std::make_unique<RecordingSoundPlayer>();
    sounds = soundsOwned.get();
    platform.sounds = std::move(soundsOwned);
    prompter = prompterOwned.get();
    opener = openerOwned.get();
    starter = starterOwned.get();
    tray = trayOwned.get();
    random = randomOwned.get();
    platform.prompter = std::move(prompterOwned);
    platform.opener = std::move(openerOwned);
    platform.starter = std::move(starterOwned);
    platform.tray = std::move(trayOwned);
    platform.random = std::move(randomOwned);
    client = std::make_unique<Client>(installation.programFile(), std::move(platform));
    // exitCode keeps the code passed to finished. The lambda's context is client, so the
    // connection ends when client is destroyed.
    QObject::connect(client.get(), &Client::finished, client.get(), [this](int code) { exitCode = code; });
}

ContactEntry contact(const QString &idCode, const QString &tag)
{
    // contact("X", "a") gives nick "aNick", name "aName", last "aLast", mail "aMail" and comment
    // "aComment".
    return ContactEntry{idCode, tag + QStringLiteral("Nick"), tag + QStringLiteral("Name"), tag + QStringLiteral("Last"),
                        tag + QStringLiteral("Mail"), tag + QStringLiteral("Comment")};
}
