/*
 * Checks codepage, the one-byte character mapping: Latin-1 letters keep their code, the euro and
 * curly quotes take 0x80, 0x93 and 0x94, characters with no byte become '?', and each of the 256
 * bytes decodes to a character that encodes back to it.
 */
#include "codepage.h"

#include <QTest>

class TestCodepage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123");
        QTest::newRow("latin-1 letters") << QStringLiteral("\u00e9\u00ff") << QByteArray("\xe9\xff");
        QTest::newRow("euro and quotes") << QStringLiteral("\u20ac\u201c\u201d") << QByteArray("\x80\x93\x94");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(codepage::encode(text), bytes);
        QCOMPARE(codepage::decode(bytes), text);
    }

    void unmappableBecomesQuestionMark()
    {
        QCOMPARE(codepage::encode(QStringLiteral("a\u0416b")), QByteArray("a?b"));
        // U+0085 has a Latin-1 code but still encodes as '?'. Since every byte round-trips, byte
        // 0x85 must decode to some other character.
        QCOMPARE(codepage::toByte(QChar(0x0085)), '?');
    }

    void everyByteDecodesAndEncodesBack()
    {
        // Every byte value is tried, so decoding and then encoding never loses a byte.
        for (int b = 0; b < 256; ++b)
            QCOMPARE(codepage::toByte(codepage::fromByte(char(b))), char(b));
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
