/*
 * Tests the peer message builder and reader. buildMessage writes "Z", the 14-character id code, a
 * sound digit, a digit count, the text length in that many digits, the text, and then the URL with
 * no length of its own. readMessage takes such bytes apart into views and reports Complete,
 * Incomplete or Malformed. Every built row must read back to the parts it was built from.
 */
#include "peerprotocol.h"

#include <QTest>

using namespace peer;

class TestPeerProtocol : public QObject
{
    Q_OBJECT

private slots:
    void builds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<char>("sound");
        QTest::addColumn<QByteArray>("expected");
        // Counting from 0, "Z" is at 0, the id code fills 1 to 14, the sound is at 15, the digit
        // count at 16 and the length 9 at 17, so the text starts at 18, the 19th character.
        QTest::newRow("nine characters: text from position 19")
            << QByteArray("123456789") << QByteArray() << '0' << QByteArray("Z1234567890ABCD019123456789");
        QTest::newRow("line breaks count") << QByteArray("a\r\nb") << QByteArray() << '4' << QByteArray("Z1234567890ABCD414a\r\nb");
        QTest::newRow("URL runs to the end")
            << QByteArray("look") << QByteArray("http://x.example/") << '0' << QByteArray("Z1234567890ABCD014lookhttp://x.example/");
        // A length of 325 needs a digit count of 3, so the header ends in "63325".
        QTest::newRow("325 characters")
            << QByteArray(325, 't') << QByteArray() << '6' << QByteArray("Z1234567890ABCD63325") + QByteArray(325, 't');
    }
    void builds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, url);
        QFETCH(char, sound);
        QFETCH(QByteArray, expected);
        const QByteArray built = buildMessage("1234567890ABCD", sound, text, url);
        QCOMPARE(built, expected);
        const MessageParts parts = readMessage(built);
        QCOMPARE(parts.result, MessageParts::Complete);
        QCOMPARE(parts.idCode, QByteArrayView("1234567890ABCD"));
        QCOMPARE(parts.sound, sound);
        QCOMPARE(parts.text, QByteArrayView(text));
        QCOMPARE(parts.url, QByteArrayView(url));
    }

    void incompleteUntilTheCountedTextIsThere()
    {
        const QByteArray whole = buildMessage("1234567890ABCD", '1', "hello there", "http://u");
        const qsizetype textEnd = whole.indexOf("http");
        // Every prefix that ends before the counted text does is Incomplete. Once the text is all
        // there the message is Complete even without the URL, which then reads as empty.
        for (qsizetype cut = 0; cut < textEnd; ++cut)
            QCOMPARE(readMessage(whole.left(cut)).result, MessageParts::Incomplete);
        QCOMPARE(readMessage(whole.left(textEnd)).result, MessageParts::Complete);
        QCOMPARE(readMessage(whole.left(textEnd)).url, QByteArrayView());
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("sound not a digit") << QByteArray("Z1234567890ABCDx14text");
        QTest::newRow("count not a digit") << QByteArray("Z1234567890ABCD0x4text");
        // A digit count of zero leaves no length to read and is refused.
        QTest::newRow("count zero") << QByteArray("Z1234567890ABCD004text");
        QTest::newRow("length not a number") << QByteArray("Z1234567890ABCD02a4text");
    }
    void malformed()
    {
        QFETCH(QByteArray, message);
        QCOMPARE(readMessage(message).result, MessageParts::Malformed);
    }
};

QTEST_APPLESS_MAIN(TestPeerProtocol)
#include "tst_peerprotocol.moc"
