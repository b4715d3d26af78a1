/*
 * Reads and writes a user's settings through an IniStore: the profile in section "user", two
 * numbered contact lists in "personal" and "block", the last status and the two 0/1 modes, and the
 * away and DND messages. load wraps its reads in an IniBatch and stops at the first required
 * number that is missing, malformed or out of range, leaving the reason in *problem. checkTemplate
 * runs that same load only for its verdict. Each writer opens an IniBatch, issues its writes and
 * returns what commit() reports.
 */
#include "usersettings.h"

#include "inistore.h"

namespace usersettings {
namespace {

const QString kUser = QStringLiteral("user");
const QString kLast = QStringLiteral("Last");
const QString kMessages = QStringLiteral("Messages");
const QString kPersonal = QStringLiteral("personal");
const QString kBlock = QStringLiteral("block");

// Reads Count (0 to 1000000) first, then fields keyed by entry number plus field name. With Count
// 2 the keys read are "1ID-CODE", "1Nick" … "2Comment". A bad Count returns nothing, with *problem
// already set by readNumber.
std::optional<QList<ContactEntry>> readList(IniStore &ini, const QString &section, QString *problem)
{
    const auto count = readNumber(ini, section, QStringLiteral("Count"), 0, 1000000, problem);
    if (!count)
        return std::nullopt;
    QList<ContactEntry> entries;
    // The range check above caps this reservation at 1000000 entries.
    entries.reserve(*count);
    for (int n = 1; n <= *count; ++n) {
        const QString p = QString::number(n);
        entries.append(ContactEntry{
            ini.read(section, p + QStringLiteral("ID-CODE")),
            ini.read(section, p + QStringLiteral("Nick")),
            ini.read(section, p + QStringLiteral("Name")),
            ini.read(section, p + QStringLiteral("Last")),
            ini.read(section, p + QStringLiteral("E-Mail")),
            ini.read(section, p + QStringLiteral("Comment")),
        });
    }
    return entries;
}

// Numbering starts at 1 to match readList, and the count goes in last. Three entries give the
// prefixes 1, 2 and 3 and a count of "3".
void writeList(IniStore &ini, const QString &section, const QList<ContactEntry> &entries)
{
    int n = 0;
    for (const ContactEntry &e : entries) {
        const QString p = QString::number(++n);
        ini.write(section, p + QStringLiteral("ID-CODE"), e.idCode);
        ini.write(section, p + QStringLiteral("Nick"), e.nick);
        ini.write(section, p + QStringLiteral("Name"), e.name);
        ini.write(section, p + QStringLiteral("Last"), e.last);
        ini.write(section, p + QStringLiteral("E-Mail"), e.email);
        ini.write(section, p + QStringLiteral("Comment"), e.comment);
    }
    ini.write(section, QStringLiteral("count"), QString::number(entries.size()));
}

} // namespace

// Accepts only 1 to 9 ASCII digits after trimming, so signs, inner spaces and decimals fail. Nine
// digits stay below INT_MAX, so toInt() cannot overflow. For example, " 42 " gives 42, while "-1"
// and "1234567890" both count as not a number.
std::optional<int> readNumber(IniStore &ini, const QString &section, const QString &key,
                              int lo, int hi, QString *problem)
{
    const QString text = ini.read(section, key);
    const QString trimmed = text.trimmed();
    bool ok = !trimmed.isEmpty() && trimmed.size() <= 9;
    for (QChar ch : trimmed)
        ok = ok && ch >= u'0' && ch <= u'9';
    const int value = ok ? trimmed.toInt() : 0;
    if (ok && value >= lo && value <= hi)
        return value;
    if (problem) {
        const QString where = QStringLiteral("[%1] %2").arg(section, key);
        // The first test uses the raw text, so a value of only spaces is reported as "not a
        // number" rather than missing.
        if (text.isEmpty())
            *problem = QStringLiteral("%1 is missing or empty; it must be a number.").arg(where);
        else if (!ok)
            *problem = QStringLiteral("%1 is \"%2\", which is not a number.").arg(where, text);
        else
            *problem = QStringLiteral("%1 is %2; it must be a number from %3 to %4.")
                           .arg(where, text, QString::number(lo), QString::number(hi));
    }
    return std::nullopt;
}

Profile readProfile(IniStore &ini)
{
    return Profile{
        ini.read(kUser, QStringLiteral("nick")),
        ini.read(kUser, QStringLiteral("name")),
        ini.read(kUser, QStringLiteral("last")),
        ini.read(kUser, QStringLiteral("e-mail")),
        ini.read(kUser, QStringLiteral("comment")),
    };
}

// The lists are read before the numbers. The first failure returns at once, and *problem keeps
// that read's sentence. Status must be 1 to 3, and mode and auto must be 0 or 1, with 1 meaning
// true.
std::optional<UserSettings> load(IniStore &ini, QString *problem)
{
    IniBatch hold(ini);  // one parse for the many reads below
    UserSettings settings;
    settings.profile = readProfile(ini);
    auto personal = readList(ini, kPersonal, problem);
    if (!personal)
        return std::nullopt;
    auto block = readList(ini, kBlock, problem);
    if (!block)
        return std::nullopt;
    settings.personal = std::move(*personal);
    settings.block = std::move(*block);
    settings.dndMessage = ini.read(kMessages, QStringLiteral("dnd"));
    settings.awayMessage = ini.read(kMessages, QStringLiteral("Away"));
    const auto status = readNumber(ini, kLast, QStringLiteral("Status"), 1, 3, problem);
    if (!status)
        return std::nullopt;
    const auto mode = readNumber(ini, QStringLiteral("last"), QStringLiteral("mode"), 0, 1, problem);
    if (!mode)
        return std::nullopt;
    const auto autoLogin = readNumber(ini, QStringLiteral("last"), QStringLiteral("auto"), 0, 1, problem);
    if (!autoLogin)
        return std::nullopt;
    settings.status = *status;
    settings.personalMode = *mode == 1;
    settings.autoLogin = *autoLogin == 1;
    return settings;
}

// Runs the full load and throws away everything except whether it succeeded.
bool checkTemplate(IniStore &ini, QString *problem)
{
    return load(ini, problem).has_value();
}

// The two flags are written as "1" or "0", the only values that load's 0..1 range accepts back.
bool saveListsAndSettings(IniStore &ini, const UserSettings &settings)
{
    IniBatch batch(ini);
    writeList(ini, kPersonal, settings.personal);
    writeList(ini, kBlock, settings.block);
    ini.write(kLast, QStringLiteral("Status"), QString::number(settings.status));
    ini.write(kLast, QStringLiteral("Mode"), settings.personalMode ? QStringLiteral("1") : QStringLiteral("0"));
    ini.write(kLast, QStringLiteral("Auto"), settings.autoLogin ? QStringLiteral("1") : QStringLiteral("0"));
    ini.write(kMessages, QStringLiteral("dnd"), settings.dndMessage);
    ini.write(kMessages, QStringLiteral("Away"), settings.awayMessage);
    return batch.commit();
}

// Also sets "full" to "yes" in the same batch, so the mark and the profile are committed together.
bool writeProfile(IniStore &ini, const Profile &profile)
{
    IniBatch batch(ini);
    ini.write(kUser, QStringLiteral("full"), QStringLiteral("yes"));
    ini.write(kUser, QStringLiteral("Nick"), profile.nick);
    ini.write(kUser, QStringLiteral("Name"), profile.name);
    ini.write(kUser, QStringLiteral("Last"), profile.last);
    ini.write(kUser, QStringLiteral("E-Mail"), profile.email);
    ini.write(kUser, QStringLiteral("Comment"), profile.comment);
    return batch.commit();
}

} // namespace usersettings
