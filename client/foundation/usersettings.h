#pragma once

#include "profile.h"

#include <QList>
#include <QString>

#include <optional>

class IniStore;

// An entry of the Personal or Block List as the settings file keeps it.
struct ContactEntry {
    QString idCode;
    QString nick;
    QString name;
    QString last;
    QString email;
    QString comment;

    bool operator==(const ContactEntry &) const = default;
};

// What a user's settings file <ID-CODE>.sav holds besides the "full" mark.
struct UserSettings {
    Profile profile;
    QList<ContactEntry> personal;  // entry 1 first
    QList<ContactEntry> block;     // entry 1 first
    int status = 1;                // 1 Available, 2 Away, 3 DND
    bool personalMode = false;
    bool autoLogin = false;
    QString dndMessage;
    QString awayMessage;
};

namespace usersettings {

// Reads a decimal number from lo to hi. On failure returns nothing and sets
// *problem to a sentence that names the key and the value found.
std::optional<int> readNumber(IniStore &ini, const QString &section, const QString &key,
                              int lo, int hi, QString *problem);

Profile readProfile(IniStore &ini);

// Reads everything the start-up loads from the file the store points at.
// Returns nothing and sets *problem when a number is missing or malformed.
std::optional<UserSettings> load(IniStore &ini, QString *problem);

// True when the template holds the numbers that a settings file must hold.
bool checkTemplate(IniStore &ini, QString *problem);

// Writes the lists, then the status, modes and messages, in one replacement of
// the file. Keys of entries beyond the new counts stay in the file unread.
bool saveListsAndSettings(IniStore &ini, const UserSettings &settings);

// Writes section "user": full, Nick, Name, Last, E-Mail, Comment.
bool writeProfile(IniStore &ini, const Profile &profile);

} // namespace usersettings
