#include "skins/eight_bit_text.h"

#include "operations/file_name_bytes.h"

#include <QStringDecoder>

namespace quarnel {

namespace {

// Text that a Windows program wrote in the ANSI code page.
bool readAsAnsi(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return !isUtf8(bytes);
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

}  // namespace

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QString eightBitText(const QByteArray& bytes)
{
    return readAsAnsi(bytes) ? QString::fromLocal8Bit(bytes) : QString::fromUtf8(bytes);
}

QString eightBitPath(const QByteArray& bytes)
{
    return readAsAnsi(bytes) ? QString::fromLocal8Bit(bytes) : fileNameFromBytes(bytes);
}

}  // namespace quarnel
