// The Windows icon file (.ico) of Quarnelbox.exe and its installer, made from the icon pictures.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace artwork {

// An .ico holding `bitmaps` (square, each below 256 px, as 32-bit bitmaps with alpha) and then
// the 256 px picture as the PNG file `png256`, as Windows' own icons keep their largest size. The
// same pictures give the same bytes.
QByteArray windowsIconFile(const QList<QImage>& bitmaps, const QByteArray& png256);

} // namespace artwork
