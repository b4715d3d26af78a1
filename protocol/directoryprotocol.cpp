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

// The counts and lengths of k counted fields after the code character.
struct Header {
    std::array<qsizetype, kLoginFields> lengths {};
    qsizetype valuesAt = 0;  // where the first value starts
    qsizetype total = 0;     // the whole message, with a tail of `tail` characters
};

// Incomplete while the header has not all arrived; malformed when a count or
// length is not a number, or the message would be longer than maxLength.
Measure::Result readHeader(QByteArrayView b, int k, qsizetype tail, qsizetype maxLength, Header *h)
{
    // Counts, one digit each.
    qsizetype header = 1 + k;
    for (int i = 0; i < k; ++i) {
        if (1 + i >= b.size())
            return Measure::Incomplete;
        const char c = b[1 + i];
        if (c < '1' || c > '9')
            return Measure::Malformed;
        header += c - '0';
    }
    if (header > maxLength)
        return Measure::Malformed;
    // Lengths, as many digits as their counts say.
    h->total = header + tail;
    qsizetype at = 1 + k;
    for (int i = 0; i < k; ++i) {
        const int digits = b[1 + i] - '0';
        qsizetype length = 0;
        for (int d = 0; d < digits; ++d, ++at) {
            if (at >= b.size())
                return Measure::Incomplete;
            if (!isDigit(b[at]))
                return Measure::Malformed;
            length = length * 10 + (b[at] - '0');
        }
        h->lengths[i] = length;
        h->total += length;
        if (h->total > maxLength)
            return Measure::Malformed;
    }
    h->valuesAt = at;
    return Measure::Complete;
}

Measure measure(QByteArrayView b, qsizetype maxLength, bool fromServer)
{
    if (b.isEmpty() || (fromServer && b.size() < 7))
        return {};
    const int k = fieldCount(b[0], fromServer);
    if (k < 0)
        return {Measure::Malformed, 0};
    Header h;
    const Measure::Result result = readHeader(b, k, b[0] == kKeepAlive ? 0 : kTailLength, maxLength, &h);
    if (result != Measure::Complete)
        return {result, 0};
    if (b.size() < h.total)
        return {};
    return {Measure::Complete, h.total};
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
    message.fieldCount = message.code == kLogin ? kLoginFields : 1;
    const qsizetype tail = message.code == kKeepAlive ? 0 : kTailLength;
    Header h;
    if (readHeader(m, message.fieldCount, tail, m.size(), &h) != Measure::Complete || h.total != m.size())
        return std::nullopt;
    qsizetype at = h.valuesAt;
    for (int i = 0; i < message.fieldCount; ++i) {
        message.fields[i] = m.sliced(at, h.lengths[i]);
        at += h.lengths[i];
    }
    if (tail > 0) {
        message.status = m[at];
        message.idCode = m.sliced(at + 1);
    }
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
