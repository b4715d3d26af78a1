/*
 * Tests the directory wire format through four pieces: the builders that write login,
 * status-change, keep-alive and logoff messages; measureAnnouncement and measureRequest, which say
 * how many bytes a complete message takes at the front of a buffer; split, which breaks one
 * complete message into its parts; and StreamBuffer, which holds arriving bytes until they are
 * consumed. Every reading test follows the same order. It measures the pending bytes, then splits
 * or copies exactly the measured length, then consumes it. The helpers copy views into QByteArray
 * so the results outlive the buffer moving on.
 */
#include "directoryprotocol.h"

#include <QTest>

using namespace directory;

namespace {

// The run lists one digit count per field (111121), then each length in that many digits
// (3,3,3,7,12,8), then the six fields back to back: 6 + 7 + 36 = 49 bytes.
const QByteArray kWorkedRun = "1111213337128abcOneTwoone-twotwelve chars10.0.0.7";
// Code 1, the 49-byte run, status 1 and the 14-character id code: 1 + 49 + 1 + 14 = 65 bytes.
const QByteArray kLoginMessage = "1" + kWorkedRun + "1" + "1234567890ONE-";
// Code 2 and one counted field (digit count 1, length 8, the address), then status 2 and the id
// code; no number of fields is written for either this or the login.
const QByteArray kStatusMessage = "21810.0.0.721234567890ONE-";
// A keep-alive is code 4 and one counted field, with no status or id code after it.
const QByteArray kKeepAliveMessage = "41810.0.0.7";

// Takes every complete announcement from the front of the buffer.
QList<QByteArray> drain(StreamBuffer &buffer, bool *malformed = nullptr)
{
    QList<QByteArray> out;
    // Stops at the first measurement that is not Complete and leaves those bytes in the buffer. A
    // Malformed result sets the flag only when the caller passes one, and the flag is never
    // cleared here.
    for (;;) {
        const Measure m = measureAnnouncement(buffer.pending(), 4096);
        if (m.result == Measure::Malformed && malformed)
            *malformed = true;
        if (m.result != Measure::Complete)
            return out;
        // The bytes are copied before consume, because pending() is a view into the buffer's own
        // bytes.
        out.append(buffer.pending().first(m.length).toByteArray());
        buffer.consume(m.length);
    }
}

// Copies the field views, which point into the split input, so the test compares owned lists.
QList<QByteArray> fields(const Message &message)
{
    QList<QByteArray> out;
    for (int i = 0; i < message.fieldCount; ++i)
        out.append(message.fields[i].toByteArray());
    return out;
}

} // namespace

class TestDirectoryProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a helper's output with the exact bytes expected. An empty field still gets a
    // digit count and a length of 0, and twelve c's need a digit count of 2 before "12".
    void builds_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("worked example")
            << countedFields({"abc", "One", "Two", "one-two", "twelve chars", "10.0.0.7"}) << kWorkedRun;
        QTest::newRow("login, 65 characters")
            << login({"abc", "One", "Two", "one-two", "twelve chars", "10.0.0.7"}, '1', "1234567890ONE-") << kLoginMessage;
        QTest::newRow("status change") << statusChange("10.0.0.7", '2', "1234567890ONE-") << kStatusMessage;
        QTest::newRow("keep-alive") << keepAlive("10.0.0.7") << kKeepAliveMessage;
        QTest::newRow("logoff") << logoff("10.0.0.7", '3', "1234567890ONE-") << QByteArray("31810.0.0.731234567890ONE-");
        QTest::newRow("empty field") << countedFields({"", "x"}) << QByteArray("1101x");
        QTest::newRow("two-digit length") << countedFields({QByteArray(12, 'c')}) << QByteArray("212cccccccccccc");
    }
    void builds()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
        QCOMPARE(kLoginMessage.size(), 65);
    }

    void splitsTheLogin()
    {
        const Measure m = measureAnnouncement(kLoginMessage, 4096);
        QCOMPARE(m.result, Measure::Complete);
        QCOMPARE(m.length, 65);
        // The message's fields are views into kLoginMessage, which outlives message.
        const auto message = split(kLoginMessage);
        QVERIFY(message);
        QCOMPARE(message->code, '1');
        QCOMPARE(message->fieldCount, 6);
        QCOMPARE(fields(*message), (QList<QByteArray>{"abc", "One", "Two", "one-two", "twelve chars", "10.0.0.7"}));
        QCOMPARE(message->status, '1');
        QCOMPARE(message->idCode, QByteArrayView("1234567890ONE-"));
    }

    // Requests and announcements share one layout but accept different codes: a client may send 4
    // (keep-alive) but not 3 (logoff), while an announcement may not carry code 4.
    void requestsAreMeasuredWithTheirOwnCodes()
    {
        QCOMPARE(measureRequest(kKeepAliveMessage, 4096).length, kKeepAliveMessage.size());
        // With two requests back to back, only the first 65 bytes are measured.
        QCOMPARE(measureRequest(kLoginMessage + kKeepAliveMessage, 4096).length, 65);
        QCOMPARE(measureRequest("410", 4096).length, 3);  // a keep-alive with an empty address
        QCOMPARE(measureRequest("31810.0.0.731234567890ONE-", 4096).result, Measure::Malformed);
        QCOMPARE(measureAnnouncement(kKeepAliveMessage, 4096).result, Measure::Malformed);
        const auto keepAlive = split(kKeepAliveMessage);
        QVERIFY(keepAlive);
        QCOMPARE(fields(*keepAlive), QList<QByteArray>{"10.0.0.7"});
        // split still takes a keep-alive apart, giving its one field and an empty id code.
        QVERIFY(keepAlive->idCode.isEmpty());
    }

    void reassemblesAcrossArrivals()
    {
        // A login, a status change and the first 20 characters of another login in one arrival.
        StreamBuffer buffer;
        // Empty fields still take a digit count and a length of 0, so this login is longer than
        // its text suggests.
        const QByteArray second = login({"x", "", "y", "z", "", "127.0.0.2"}, '3', "9999999999ABCD");
        buffer.append(kLoginMessage + kStatusMessage + second.left(20));
        // The 20 bytes of the third login stay pending until the rest arrives.
        QCOMPARE(drain(buffer), (QList<QByteArray>{kLoginMessage, kStatusMessage}));
        QCOMPARE(buffer.size(), 20);
        buffer.append(second.mid(20));
        QCOMPARE(drain(buffer), QList<QByteArray>{second});
        QCOMPARE(buffer.size(), 0);
        // The status change is split from its own bytes: its tail is found as if it came alone.
        const auto status = split(kStatusMessage);
        QCOMPARE(status->status, '2');
        QCOMPARE(status->idCode, QByteArrayView("1234567890ONE-"));
    }

    // Cuts the stream at every position, from 0 (all in the second arrival) to its full size (all
    // in the first). This puts each header, length and field boundary at a cut once. The
    // 99-character comment puts a two-digit length into the third message.
    void anySplitPointGivesTheSameMessages()
    {
        const QList<QByteArray> messages{kLoginMessage, kStatusMessage,
                                         login({"", "", "", "", QByteArray(99, 'c'), "127.0.0.3"}, '3', "5555555555QQQQ"),
                                         logoff("127.0.0.3", '3', "5555555555QQQQ")};
        const QByteArray stream = messages.join();
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            StreamBuffer buffer;
            buffer.append(stream.left(cut));
            QList<QByteArray> got = drain(buffer);
            buffer.append(stream.mid(cut));
            got += drain(buffer);
            QCOMPARE(got, messages);
        }
        // Byte by byte as well.
        StreamBuffer buffer;
        QList<QByteArray> got;
        for (char c : stream) {
            // One byte per append, draining after each, so every message completes on its last
            // byte.
            buffer.append(QByteArrayView(&c, 1));
            got += drain(buffer);
        }
        QCOMPARE(got, messages);
    }

    void shortBuffersAreIncomplete()
    {
        // "211" is a status change with a one-digit length of 1, but neither the field nor the
        // tail is there yet.
        QCOMPARE(measureAnnouncement("211", 4096).result, Measure::Incomplete);
        QCOMPARE(measureAnnouncement("9xxxxx", 4096).result, Measure::Incomplete);  // fewer than 7, whatever the code
        QCOMPARE(measureAnnouncement("", 4096).result, Measure::Incomplete);
    }

    void malformedHeaders_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        // Code 9 is none of the announcement codes 1, 2 or 3.
        QTest::newRow("unknown code") << QByteArray("91810.0.0.711234567890ONE-");
        QTest::newRow("count not a digit") << QByteArray("2x810.0.0.711234567890ONE-");
        QTest::newRow("count zero") << QByteArray("20810.0.0.711234567890ONE-");
        QTest::newRow("length not a digit") << QByteArray("21a10.0.0.711234567890ONE-");
        QTest::newRow("login length not a digit") << QByteArray("1111112x3337128abcOneTwo");
        // A digit count of 4 announces 9999 bytes, more than the 4096 passed as the limit.
        QTest::newRow("longer than the limit") << QByteArray("249999abc");
        // Refused from the header alone, although the announced bytes are not there.
        QTest::newRow("nine-digit length") << QByteArray("29999999999");
    }
    void malformedHeaders()
    {
        QFETCH(QByteArray, buffer);
        QCOMPARE(measureAnnouncement(buffer, 4096).result, Measure::Malformed);
    }

    void splitRefusesWhatDoesNotAddUp()
    {
        // After the field, exactly one status character and fourteen id characters must follow.
        QVERIFY(!split("21810.0.0.721234567890ONE"));    // tail one short
        QVERIFY(!split("21810.0.0.721234567890ONE-X"));  // tail one long
        // A keep-alive ends with its field; a trailing byte is refused.
        QVERIFY(!split("41810.0.0.7x"));
        QVERIFY(!split(""));
    }

    void bufferStaysLinear()
    {
        // 100 000 announcements taken one by one never copy the whole buffer each time.
        const QByteArray one = statusChange("127.0.0.1", '1', "1234567890ABCD");
        StreamBuffer buffer;
        // Each status change here is 27 bytes (code, digit count, length 9, nine-character
        // address, status, 14-character id), so the buffer starts at 2 700 000 bytes and is
        // consumed 27 at a time.
        buffer.append(one.repeated(100000));
        int count = 0;
        for (;;) {
            const Measure m = measureAnnouncement(buffer.pending(), 4096);
            if (m.result != Measure::Complete)
                break;
            buffer.consume(m.length);
            ++count;
        }
        QCOMPARE(count, 100000);
        QCOMPARE(buffer.size(), 0);
    }
};

// APPLESS: the protocol functions need no application object or event loop.
QTEST_APPLESS_MAIN(TestDirectoryProtocol)
#include "tst_directoryprotocol.moc"
