// The skin and configuration files are 8-bit text. This program writes UTF-8 on every system, but
// the Windows programs that wrote such files before it used the ANSI code page; those files must
// still read as their authors saw them.
#pragma once

#include <QByteArray>
#include <QString>

namespace quarnel {

// A display text: UTF-8 when the bytes are UTF-8; otherwise the ANSI code page on Windows and
// UTF-8 with replacement characters elsewhere.
QString eightBitText(const QByteArray& bytes);

// A path: as fileNameFromBytes (lossless, the bytes come back on writing), except that on Windows
// bytes that are not UTF-8 are read in the ANSI code page, where a file name is never raw bytes.
QString eightBitPath(const QByteArray& bytes);

}  // namespace quarnel
