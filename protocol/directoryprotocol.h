#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>

#include <optional>

// The directory protocol as functions over bytes (Windows-1252, one byte per
// character). A message is a code character, a run of counted fields and, but
// for the keep-alive, a tail of the status digit and the 14-character ID-CODE.
//
// Counted fields: k digit counts, k decimal lengths, then the k values:
//   "abc","One" -> "11" "33" "abcOne"
namespace directory {

inline constexpr char kLogin = '1';         // both ways: a login, or "a user is online"
inline constexpr char kStatusChange = '2';  // both ways
inline constexpr char kLogoff = '3';        // server to client: "a user went offline"
inline constexpr char kKeepAlive = '4';     // client to server
inline constexpr qsizetype kIdCodeLength = 14;
inline constexpr qsizetype kTailLength = 1 + kIdCodeLength;
inline constexpr int kProfileFields = 5;    // Nickname, Name, Last Name, E-Mail, Comment
inline constexpr int kLoginFields = kProfileFields + 1;  // and the IP address

QByteArray countedFields(const QList<QByteArrayView> &fields);

// fields: Nickname, Name, Last Name, E-Mail, Comment, IP address.
QByteArray login(const QList<QByteArrayView> &fields, char status, QByteArrayView idCode);
QByteArray statusChange(QByteArrayView address, char status, QByteArrayView idCode);
QByteArray logoff(QByteArrayView address, char status, QByteArrayView idCode);
QByteArray keepAlive(QByteArrayView address);

struct Measure {
    enum Result { Incomplete, Complete, Malformed };
    Result result = Incomplete;
    qsizetype length = 0;  // of the complete message at the front
};

// Announcements from the server: codes 1, 2 and 3. Fewer than 7 bytes are
// always incomplete. A message longer than maxLength is malformed, as are a
// count or length that is not a decimal number and an unknown code.
Measure measureAnnouncement(QByteArrayView buffer, qsizetype maxLength);

// Messages from a client: codes 1, 2 and 4.
Measure measureRequest(QByteArrayView buffer, qsizetype maxLength);

// One message split into views of the bytes it was split from, which must
// stay unchanged while it is used.
struct Message {
    char code = 0;
    int fieldCount = 0;                               // 6 for a login, else 1 (the IP address)
    std::array<QByteArrayView, kLoginFields> fields;
    char status = 0;                                  // 0 for a keep-alive
    QByteArrayView idCode;                            // empty for a keep-alive

    QByteArrayView address() const { return fields[fieldCount - 1]; }
};

// Splits one complete message as measured, from its own bytes alone.
std::optional<Message> split(QByteArrayView message);

// Arrivals appended at the back, complete messages taken from the front,
// without rescanning or copying what is already there for every message.
class StreamBuffer
{
public:
    void append(QByteArrayView bytes);
    QByteArrayView pending() const { return QByteArrayView(m_data).sliced(m_front); }
    qsizetype size() const { return m_data.size() - m_front; }
    void consume(qsizetype count);
    void clear();

private:
    QByteArray m_data;
    qsizetype m_front = 0;
};

} // namespace directory
