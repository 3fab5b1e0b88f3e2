// The Windows icon file (.ico) of Quarnelbox.exe and its installer, made from the icon pictures.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace artwork {

// An .ico holding `bitmaps` (each below 256 px, 32-bit with alpha, as Qt's ICO writer encodes
// one picture) and then the 256 px picture as the PNG file `png256`, as Windows' own icons keep
// their largest size. The same pictures give the same bytes. Throws when Qt cannot encode one.
QByteArray windowsIconFile(const QList<QImage>& bitmaps, const QByteArray& png256);

} // namespace artwork
