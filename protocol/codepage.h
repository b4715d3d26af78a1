#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

// Text on the wire is Windows-1252: one byte per character, so every length
// counts characters. A character outside that code page travels as '?'.
namespace codepage {

// The byte that stands for ch, or '?' when the code page has no such character.
char toByte(QChar ch);
QChar fromByte(char byte);

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
QString decode(QByteArrayView bytes);
QString decode(const char *data, qsizetype size);

} // namespace codepage
