#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The peer protocol as functions over bytes (Windows-1252). Dialogues are
// lock-step and their messages carry no length, with one exception: the text
// of the "Z" message is a counted field.
//
//   "Z" <sender's ID-CODE, 14> <sound code> <n> <L, n digits> <text, L> <URL, the rest>
namespace peer {

inline constexpr qsizetype kIdCodeLength = 14;
inline constexpr qsizetype kMaxText = 325;

// Hellos and codes.
inline constexpr char kMessageHello = '1';
inline constexpr char kFetchHello = '2';
inline constexpr char kRequestHello = '3';
inline constexpr char kAnnounce = 'Y';
inline constexpr char kMessage = 'Z';
inline constexpr char kRequestStart = 'A';

QByteArray buildMessage(QByteArrayView senderIdCode, char sound, QByteArrayView text, QByteArrayView url);

struct MessageParts {
    enum Result { Incomplete, Complete, Malformed };
    Result result = Incomplete;
    QByteArrayView idCode;
    char sound = '0';
    QByteArrayView text;
    QByteArrayView url;  // everything after the text
};

// Reads a "Z" message. Incomplete until its counted text has arrived; a digit
// count or length that is not a number, or a sound code that is not a digit,
// is malformed.
MessageParts readMessage(QByteArrayView message);

} // namespace peer
