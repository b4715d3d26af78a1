#include "directoryprotocol.h"

namespace directory {
namespace {

int fieldCount(char code, bool fromServer)
{
    switch (code) {
    case kLogin: return kLoginFields;
    case kStatusChange: return 1;
    case kLogoff: return fromServer ? 1 : -1;
    case kKeepAlive: return fromServer ? -1 : 1;
    default: return -1;
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

Measure measure(QByteArrayView b, qsizetype maxLength, bool fromServer)
{
    if (b.isEmpty() || (fromServer && b.size() < 7))
        return {};
    const int k = fieldCount(b[0], fromServer);
    if (k < 0)
        return {Measure::Malformed, 0};
    const qsizetype tail = (b[0] == kKeepAlive) ? 0 : kTailLength;
    // Counts, one digit each.
    qsizetype header = 1 + k;
    for (int i = 0; i < k; ++i) {
        if (1 + i >= b.size())
            return {};
        const char c = b[1 + i];
        if (c < '1' || c > '9')
            return {Measure::Malformed, 0};
        header += c - '0';
    }
    if (header > maxLength)
        return {Measure::Malformed, 0};
    // Lengths, as many digits as their counts say.
    qsizetype total = header + tail;
    qsizetype at = 1 + k;
    for (int i = 0; i < k; ++i) {
        const int digits = b[1 + i] - '0';
        qsizetype length = 0;
        for (int d = 0; d < digits; ++d, ++at) {
            if (at >= b.size())
                return {};
            if (!isDigit(b[at]))
                return {Measure::Malformed, 0};
            length = length * 10 + (b[at] - '0');
        }
        total += length;
        if (total > maxLength)
            return {Measure::Malformed, 0};
    }
    if (b.size() < total)
        return {};
    return {Measure::Complete, total};
}

} // namespace

QByteArray countedFields(const QList<QByteArrayView> &fields)
{
    QByteArray counts;
    QByteArray lengths;
    QByteArray values;
    for (QByteArrayView field : fields) {
        const QByteArray length = QByteArray::number(field.size());
        counts += char('0' + length.size());
        lengths += length;
        values += field;
    }
    return counts + lengths + values;
}

QByteArray login(const QList<QByteArrayView> &fields, char status, QByteArrayView idCode)
{
    QByteArray out(1, kLogin);
    out += countedFields(fields);
    out += status;
    out += idCode;
    return out;
}

QByteArray statusChange(QByteArrayView address, char status, QByteArrayView idCode)
{
    QByteArray out(1, kStatusChange);
    out += countedFields({address});
    out += status;
    out += idCode;
    return out;
}

QByteArray logoff(QByteArrayView address, char status, QByteArrayView idCode)
{
    QByteArray out(1, kLogoff);
    out += countedFields({address});
    out += status;
    out += idCode;
    return out;
}

QByteArray keepAlive(QByteArrayView address)
{
    QByteArray out(1, kKeepAlive);
    out += countedFields({address});
    return out;
}

Measure measureAnnouncement(QByteArrayView buffer, qsizetype maxLength)
{
    return measure(buffer, maxLength, true);
}

Measure measureRequest(QByteArrayView buffer, qsizetype maxLength)
{
    return measure(buffer, maxLength, false);
}

std::optional<Message> split(QByteArrayView m)
{
    if (m.isEmpty())
        return std::nullopt;
    Message message;
    message.code = m[0];
    const bool keepAliveMessage = message.code == kKeepAlive;
    const int k = message.code == kLogin ? kLoginFields : 1;
    if (m.size() < 1 + k)
        return std::nullopt;
    message.fieldCount = k;
    qsizetype at = 1 + k;
    std::array<qsizetype, kLoginFields> lengths {};
    for (int i = 0; i < k; ++i) {
        const int digits = m[1 + i] - '0';
        if (digits < 1 || digits > 9 || at + digits > m.size())
            return std::nullopt;
        qsizetype length = 0;
        for (int d = 0; d < digits; ++d, ++at) {
            if (!isDigit(m[at]))
                return std::nullopt;
            length = length * 10 + (m[at] - '0');
        }
        lengths[i] = length;
    }
    for (int i = 0; i < k; ++i) {
        if (at + lengths[i] > m.size())
            return std::nullopt;
        message.fields[i] = m.sliced(at, lengths[i]);
        at += lengths[i];
    }
    if (keepAliveMessage)
        return at == m.size() ? std::optional(message) : std::nullopt;
    if (m.size() - at != kTailLength)
        return std::nullopt;
    message.status = m[at];
    message.idCode = m.sliced(at + 1);
    return message;
}

void StreamBuffer::append(QByteArrayView bytes)
{
    // Drop what was taken once it is most of the buffer: each byte moves a
    // bounded number of times, so the work stays linear in what arrives.
    if (m_front > 0 && m_front >= m_data.size() / 2) {
        m_data.remove(0, m_front);
        m_front = 0;
    }
    m_data.append(bytes.data(), bytes.size());
}

void StreamBuffer::consume(qsizetype count)
{
    m_front += count;
    if (m_front >= m_data.size())
        clear();
}

void StreamBuffer::clear()
{
    m_data.clear();
    m_front = 0;
}

} // namespace directory
