/*
 * Checks how idcode builds and vets member codes. A scripted RandomSource feeds make() fixed
 * draws, so the whole 14-character result can be compared; the clock-seeded source is checked only
 * for variety and shape. A code is five base digits, then five more digits taken from the first
 * characters of the five profile fields and the draws, then the e-mail's first four characters in
 * upper case. Further tables cover the registration check, the file-name check on the e-mail and
 * looksValid.
 */
#include "idcode.h"
#include "randomsource.h"

#include <QTest>

namespace {

// Returns the given values in order and counts clock seedings and draws, so a test can prove how
// many of each make() uses; at() asserts if more draws are taken than were supplied.
class Draws : public RandomSource
{
public:
    explicit Draws(QList<double> values) : m_values(std::move(values)) {}
    void seedFromClock() override { ++seeds; }
    double next() override { return m_values.at(taken++); }
    int seeds = 0;
    int taken = 0;

private:
    QList<double> m_values;
};

} // namespace


class TestIdCode : public QObject
{
    Q_OBJECT

private slots:
    // Each row supplies six draws: the first sets the base (0.0 gives 11111, 0.5 gives 55555,
    // 0.99999 gives 99998) and the other five give one addend each. First characters count by
    // their 8-bit code, so the euro counts as 128 and Cyrillic as '?', matching codepage. The tail
    // is the e-mail's first four in upper case: "one-two@…" yields "ONE-", and "x1_y", exactly
    // four long, still fills it.
    void make_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QString>("expected");
        // Base 55555, every addend 50: a 97, O 79, T 84, o 111, t 116.
        QTest::newRow("plain letters")
            << Profile{"abc", "One", "Two", "one-two@example.org", "twelve chars"}
            << QList<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5} << QStringLiteral("5555524961ONE-");
        // Base 11111, addends 1, 99, 25, 75, 50: Z 90, '9' 57, blank 32, a 97, '!' 33.
        QTest::newRow("digits, blanks and punctuation")
            << Profile{"Zed", "9lives", " blank", "ab.c@mail", "!"}
            << QList<double>{0.0, 0.0, 0.999999, 0.25, 0.75, 0.5} << QStringLiteral("1111127834AB.C");
        // Base 99998, every addend 99: E-acute 201, sharp s 223, euro 128, x 120, tilde 126.
        QTest::newRow("high 8-bit first characters, e-mail of exactly four")
            << Profile{"\u00c9lan", "\u00df", "\u20acuro", "x1_y", "~"}
            << QList<double>{0.99999, 0.99, 0.99, 0.99, 0.99, 0.99} << QStringLiteral("9999891683X1_Y");
        // Sharp s has no single upper-case letter and stays; Cyrillic has no 8-bit code and counts as '?' 63.
        QTest::newRow("letters without an 8-bit upper case")
            << Profile{"a", "b", "c", "\u00dfeta@x", "\u0416uk"}
            << QList<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5} << QStringLiteral("5555523488\u00dfETA");
    }
    // make() must seed from the clock exactly once and take exactly six draws, whatever the
    // profile; a seventh draw would run past the scripted list.
    void make()
    {
        QFETCH(Profile, profile);
        QFETCH(QList<double>, draws);
        QFETCH(QString, expected);
        Draws random(draws);
        const QString code = idcode::make(profile, random);
        QCOMPARE(code, expected);
        QCOMPARE(code.size(), 14);
        QCOMPARE(random.seeds, 1);
        QCOMPARE(random.taken, 6);
    }

    // The extreme first draws, 0.0 and just under 1.0, pin the base to 11111 and 99998. Only the
    // first five characters are compared, so the addends do not matter here.
    void baseStaysWithinItsRange()
    {
        const Profile p{"a", "b", "c", "dddd", "e"};
        Draws low({0.0, 0, 0, 0, 0, 0});
        Draws high({0.9999999999, 0, 0, 0, 0, 0});
        QCOMPARE(idcode::make(p, low).left(5), QStringLiteral("11111"));
        QCOMPARE(idcode::make(p, high).left(5), QStringLiteral("99998"));
    }

    // With a real clock source the 20 codes need only not all be equal, which keeps the test
    // independent of timing. Each must still pass looksValid and end in "SAME", the upper-cased
    // start of the e-mail.
    void clockSeededCodesDiffer()
    {
        const Profile p{"same", "same", "same", "same@x", "same"};
        ClockRandomSource random;
        QSet<QString> codes;
        for (int i = 0; i < 20; ++i)
            codes.insert(idcode::make(p, random));
        QVERIFY(codes.size() > 1);
        for (const QString &code : codes)
            QVERIFY(idcode::looksValid(code) && code.endsWith(QLatin1String("SAME")));
    }

    // A profile is complete only when nickname, name, last name and comment are non-empty and the
    // e-mail has at least four characters. Content is not inspected, so blanks pass.
    void registrationComplete_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all filled") << Profile{"n", "a", "l", "mail", "c"} << true;
        QTest::newRow("blanks count as filled") << Profile{" ", " ", " ", "    ", " "} << true;
        QTest::newRow("e-mail of three") << Profile{"n", "a", "l", "abc", "c"} << false;
        QTest::newRow("no nickname") << Profile{"", "a", "l", "mail", "c"} << false;
        QTest::newRow("no name") << Profile{"n", "", "l", "mail", "c"} << false;
        QTest::newRow("no last name") << Profile{"n", "a", "", "mail", "c"} << false;
        QTest::newRow("no comment") << Profile{"n", "a", "l", "mail", ""} << false;
    }
    void registrationComplete()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, complete);
        QCOMPARE(idcode::registrationComplete(profile), complete);
    }

    // The result is the characters among the first four of the e-mail that cannot appear in a file
    // name, in the order found, or an empty string. A slash in fifth place is ignored.
    void unusableFileNameCharacters_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("unusable");
        QTest::newRow("ordinary") << "ab.c@x" << "";
        QTest::newRow("slash") << "a/b@x" << "/";
        QTest::newRow("backslash and colon") << "a\\:b" << "\\:";
        QTest::newRow("only the first four count") << "abcd/efg" << "";
    }
    void unusableFileNameCharacters()
    {
        QFETCH(QString, email);
        QFETCH(QString, unusable);
        QCOMPARE(idcode::unusableFileNameCharacters(email), unusable);
    }

    // A valid-looking code starts with ten digits followed by at least four characters of any
    // kind. Longer text is accepted; thirteen characters, or a non-digit among the first ten, is
    // not.
    void looksValid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ten digits, four letters") << "1234567890abcd" << true;
        QTest::newRow("any four after the digits") << "1234567890-._!" << true;
        QTest::newRow("fifteen characters") << "1234567890ABCDE" << true;
        QTest::newRow("letter among the digits") << "123456789Xabcd" << false;
        QTest::newRow("thirteen characters") << "1234567890abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void looksValid()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(idcode::looksValid(text), valid);
    }
};

QTEST_APPLESS_MAIN(TestIdCode)
#include "tst_idcode.moc"
