// The product's emblem: a blue ring around an orange disc. The built-in skin
// shows it in its emblem box; the desktop icons are drawn from it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace artwork {

// Outer radius of the ring in pixels at scale 1.
inline constexpr qreal kEmblemRadius = 31;

void paintEmblem(QPainter& p, QPointF centre);

// The emblem alone on a transparent square of `size` pixels.
QImage emblemIcon(int size);

// The icon sizes installed into the hicolor theme.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The Windows icon's bitmaps: the sizes Windows shows below 256 (no 22); its 256 px picture is
// the PNG of that size.
inline constexpr int kWindowsIconBitmapSizes[] = {16, 24, 32, 48, 64, 128};

// <dir>/quarnelbox-<size>.png for every size (8-bit RGBA PNG), the scalable
// <dir>/quarnelbox.svg and the Windows icon <dir>/quarnelbox.ico of the same
// pictures. The install step gives the first ones the application id as their
// name.
void writeIcons(const QString& dir);

} // namespace artwork
