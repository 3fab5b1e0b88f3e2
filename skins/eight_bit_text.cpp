#include "skins/eight_bit_text.h"

#include "operations/file_name_bytes.h"

namespace quarnel {

namespace {

// Text that a Windows program wrote in the ANSI code page.
bool readAsAnsi(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return !isWellFormedUtf8(bytes);
#else
    Q_UNUSED(bytes);
    return false;
#endif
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
