/*
 * Converts between QString and Windows-1252, one character per byte. Bytes below 0x80 and from
 * 0xA0 to 0xFF map to the code point of the same value; 0x80 to 0x9F go through the table. The
 * three decode overloads all end in the pointer-and-size one.
 */
#include "codepage.h"

#include <array>

namespace codepage {
namespace {

// 0x80..0x9F; 0 marks the five bytes that Windows-1252 leaves undefined,
// which are mapped to the C1 control with the same number, as Windows does.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char toByte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // Searches the 32 table entries one by one. An entry of 0 stands for the C1 code point with
    // the same value as its byte, so U+0081 encodes back to byte 0x81.
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        const char16_t mapped = kHighTable[i] ? kHighTable[i] : char16_t(0x80 + i);
        if (mapped == u)
            return static_cast<char>(0x80 + i);
    }
    // Any other character, such as U+0100, becomes '?'.
    return '?';
}

QChar fromByte(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80 || b >= 0xA0)
        return QChar(char16_t(b));
    const char16_t mapped = kHighTable[b - 0x80];
    return QChar(mapped ? mapped : char16_t(b));
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    // Sized up front because each character yields exactly one byte.
    out.resize(text.size());
    char *dst = out.data();
    for (QChar ch : text)
        *dst++ = toByte(ch);
    return out;
}

QString decode(const char *data, qsizetype size)
{
    QString out;
    out.resize(size);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = fromByte(data[i]);
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString decode(QByteArrayView bytes)
{
    return decode(bytes.data(), bytes.size());
}

} // namespace codepage
