/*
 * Builds and checks ID-CODEs: make() derives one from a profile and a random source, and the other
 * functions test a profile, an E-Mail prefix or typed text.
 */
#include "idcode.h"

#include "codepage.h"
#include "randomsource.h"

#include <cmath>

namespace idcode {

QString make(const Profile &profile, RandomSource &random)
{
    random.seedFromClock();
    // Five digits as long as next() lies in [0, 1): 0 gives 11111, and values just under 1 give
    // 99998.
    const int base = int(std::floor(88888.0 * random.next() + 11111.0));
    const QString digits = QString::number(base);  // always five digits
    QString code = digits;
    const QString *fields[] = {&profile.nick, &profile.name, &profile.last, &profile.email, &profile.comment};
    for (int k = 0; k < 5; ++k) {
        const int addend = int(std::floor(99.0 * random.next() + 1.0));
        // Each field must be non-empty for at(0), which registrationComplete() ensures.
        const int firstChar = static_cast<unsigned char>(codepage::toByte(fields[k]->at(0)));
        const int digit = digits[k].digitValue();
        // Example: a first byte of 65, base digit 3 and addend 42 give 65 + 3 + 42 = 110, so the
        // check digit is 0.
        code += QChar(u'0' + (firstChar + digit + addend) % 10);
    }
    // Character by character, so that no letter turns into two (German sharp s).
    for (QChar ch : profile.email.left(4))
        code += ch.toUpper();
    return code;
}

bool registrationComplete(const Profile &profile)
{
    return !profile.nick.isEmpty() && !profile.name.isEmpty() && !profile.last.isEmpty()
        && !profile.comment.isEmpty() && profile.email.size() >= 4;
}

QString unusableFileNameCharacters(const QString &email)
{
    static constexpr QStringView forbidden = u"\\/:*?\"<>|";
    QString found;
    for (QChar ch : email.left(4)) {
        if ((forbidden.contains(ch) || ch.unicode() < 32) && !found.contains(ch))
            found += ch;
    }
    return found;
}

bool looksValid(const QString &text)
{
    // Only the first ten characters must be digits; what follows the tenth is not checked, and any
    // length of 14 or more passes.
    if (text.size() < kIdCodeLength)
        return false;
    for (int i = 0; i < 10; ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
    }
    return true;
}

} // namespace idcode
