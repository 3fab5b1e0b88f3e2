#include "operations/file_name_bytes.h"

namespace quarnel {

namespace {

constexpr char16_t kHeldByteBase = 0xDC80;  // U+DC80 + byte, for bytes 0x80..0xFF

bool isHeldByte(char16_t unit)
{
    return unit >= kHeldByteBase && unit <= kHeldByteBase + 0x7F;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence starting at bytes[i] and its code point, or 0 when
// the bytes there are not one (overlong forms, surrogates and values above U+10FFFF included:
// decoding those as characters would make two byte strings read as the same text).
int wellFormedSequence(const QByteArray& bytes, qsizetype i, char32_t& codePoint)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
        codePoint = (codePoint << 6) | (at(i + k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

QString fileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = wellFormedSequence(bytes, i, codePoint);
        if (length == 0) {
            name.append(QChar(char16_t(kHeldByteBase + (static_cast<unsigned char>(bytes[i]) - 0x80))));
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
    char32_t codePoint = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = wellFormedSequence(bytes, i, codePoint);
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
