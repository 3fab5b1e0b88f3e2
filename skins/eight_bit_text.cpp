#include "skins/eight_bit_text.h"

#include "operations/platform_profile.h"
#include "paths/file_name_bytes.h"

namespace quarnel {

namespace {

// Text that an older program of this system wrote in its ANSI code page.
bool readAsAnsi(const QByteArray& bytes)
{
    return nativeProfile().legacyTextsInAnsiCodePage && !isWellFormedUtf8(bytes);
}

}  // namespace

QString eightBitText(const QByteArray& bytes)
{
    return readAsAnsi(bytes) ? QString::fromLocal8Bit(bytes) : QString::fromUtf8(bytes);
}

QString eightBitPath(const QByteArray& bytes)
{
    return readAsAnsi(bytes) ? QString::fromLocal8Bit(bytes) : fileNameFromBytes(bytes);
}

}  // namespace quarnel
