/*
 * Builds and reads the "Z" message. The text length is written as one digit count followed by that
 * many decimal digits. readMessage walks the same layout and reports Incomplete until every
 * counted text byte is present.
 */
#include "peerprotocol.h"

namespace peer {

QByteArray buildMessage(QByteArrayView senderIdCode, char sound, QByteArrayView text, QByteArrayView url)
{
    const QByteArray length = QByteArray::number(text.size());
    QByteArray out;
    out.reserve(1 + kIdCodeLength + 2 + length.size() + text.size() + url.size());
    out += kMessage;
    out += senderIdCode;
    out += sound;
    // A 42-character text gives length "42", so count '2' and the bytes "242" come before the
    // text.
    out += char('0' + length.size());
    out += length;
    out += text;
    out += url;
    return out;
}

MessageParts readMessage(QByteArrayView m)
{
    MessageParts parts;
    // "Z", the ID-CODE, the sound code and the digit count come first.
    constexpr qsizetype head = 1 + kIdCodeLength + 2;
    if (m.size() < head)
        return parts;
    const char sound = m[1 + kIdCodeLength];
    const char count = m[head - 1];
    if (sound < '0' || sound > '9' || count < '1' || count > '9')
        return {MessageParts::Malformed};
    const int digits = count - '0';
    if (m.size() < head + digits)
        return parts;
    qsizetype length = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = m[head + i];
        if (c < '0' || c > '9')
            return {MessageParts::Malformed};
        length = length * 10 + (c - '0');
    }
    const qsizetype textAt = head + digits;
    if (m.size() < textAt + length)
        return parts;
    parts.result = MessageParts::Complete;
    parts.idCode = m.sliced(1, kIdCodeLength);
    parts.sound = sound;
    parts.text = m.sliced(textAt, length);
    // The URL carries no length and is whatever follows the text. The message counts as Complete
    // as soon as the text is in, even if more URL bytes have yet to arrive.
    parts.url = m.sliced(textAt + length);
    return parts;
}

} // namespace peer
