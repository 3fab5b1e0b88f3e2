// File names are bytes on POSIX; Qt holds them as text. This is the one lossless decoding used on
// every road a path travels from outside (argv, the configuration file, dialogs, the current
// folder) to exec, open and chdir: valid UTF-8 reads as the characters it encodes, and each byte
// that is not part of valid UTF-8 is held as the reserved code point U+DC80 + byte (a lone low
// surrogate, which no valid UTF-8 can produce), so encoding gives back exactly the same bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace quarnel {

QString fileNameFromBytes(const QByteArray& bytes);
// Whether the bytes are well-formed UTF-8 throughout, so that fileNameFromBytes holds no byte
// (no overlong forms, surrogates or values past U+10FFFF).
bool isWellFormedUtf8(const QByteArray& bytes);
QByteArray fileNameToBytes(const QString& name);

}  // namespace quarnel
