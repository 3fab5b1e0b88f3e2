/*
 * Converts file names between bytes and text so that a round trip from bytes loses nothing.
 * Decoding and checking walk the input with the same utf8_sequence, where a length of 0 marks a
 * byte that starts no valid sequence. The decoder holds such a byte as a lone low surrogate, which
 * the encoder recognises by its range and turns back into the byte.
 */
#include "paths/file_name_bytes.h"

#include "common/utf8.h"

#include <string_view>

namespace quarnel {

namespace {

constexpr char16_t kHeldByteBase = 0xDC80;  // U+DC80 + byte, for bytes 0x80..0xFF

bool isHeldByte(char16_t unit)
{
    return unit >= kHeldByteBase && unit <= kHeldByteBase + 0x7F;
}

std::string_view bytesView(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace

QString fileNameFromBytes(const QByteArray& bytes)
{
    const std::string_view text = bytesView(bytes);
    QString name;
    name.reserve(bytes.size());
    for (size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const int length = utf8_sequence(text, i, codePoint);
        if (length == 0) {
            // Byte 0xE9 becomes 0xDC80 + 0x69 = U+DCE9. The unsigned cast matters where char is
            // signed and the byte would read as negative.
            name.append(QChar(char16_t(kHeldByteBase + (static_cast<unsigned char>(text[i]) - 0x80))));
            ++i;
            continue;
        }
        name.append(QString::fromUcs4(&codePoint, 1));
        i += length;
    }
    return name;
}

bool isWellFormedUtf8(const QByteArray& bytes)
{
    const std::string_view text = bytesView(bytes);
    char32_t codePoint = 0;
    for (size_t i = 0; i < text.size();) {
        const int length = utf8_sequence(text, i, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray fileNameToBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // The low half of a real pair can lie in this range too, as in U+1F480, which is D83D
        // DC80. It never reaches this test, because the pair is encoded whole from its high half
        // and skipped.
        if (isHeldByte(unit)) {
            bytes.append(char(0x80 + (unit - kHeldByteBase)));
            continue;
        }
        qsizetype length = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size()
            && QChar::isLowSurrogate(name.at(i + 1).unicode()))
            length = 2;
        // Any other lone surrogate cannot be written in UTF-8; Qt makes it a "?".
        bytes.append(name.mid(i, length).toUtf8());
        i += length - 1;
    }
    return bytes;
}

}  // namespace quarnel
