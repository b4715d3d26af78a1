#pragma once

#include <QString>

// The configuration folder beside the client's program file, and the names of
// the files in it.
class ConfigFolder
{
public:
    static constexpr const char *kFolderName = "Kestrelchatline Configuration";

    explicit ConfigFolder(const QString &programFolder);

    QString programFolder() const { return m_programFolder; }
    QString path() const { return m_path; }
    bool exists() const;

    QString file(const QString &name) const;
    QString startupIni() const { return file(QStringLiteral("startup.ini")); }
    QString registeredUsers() const { return file(QStringLiteral("regusers.sav")); }
    QString template_() const { return file(QStringLiteral("proforma.sav")); }
    QString settingsFile(const QString &idCode) const { return file(idCode + QStringLiteral(".sav")); }
    QString contactFile(const QString &idCode) const { return file(idCode + QStringLiteral(".lst")); }
    QString conversationLog(const QString &idCode) const { return file(idCode + QStringLiteral(".icd")); }

private:
    QString m_programFolder;
    QString m_path;
};

// Keys of startup.ini; all in the section "general".
namespace startupini {
inline const QString kSection = QStringLiteral("general");
inline const QString kServer = QStringLiteral("server");
inline const QString kPort = QStringLiteral("port");
inline const QString kUsers = QStringLiteral("users");
inline const QString kCurrent = QStringLiteral("current");
inline const QString kResHide = QStringLiteral("reshide");
inline const QString kPeerPort = QStringLiteral("peerport");
inline const QString kBind = QStringLiteral("bind");
} // namespace startupini

// The fixed word the record store is given for the file of registered users.
inline const QString kRegisteredUsersWord = QStringLiteral("aerie");
