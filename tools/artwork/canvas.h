// Drawing helpers shared by every picture: canvases, blur, fonts, text paths.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace artwork {

// Loads the DejaVu faces from Debian's fonts-dejavu-core so every machine
// draws the same letters; throws when they are missing.
void loadFonts();

// The device pixels per pixel that pictures are drawn at: 1, or 2 for the "@2x" pictures of
// high-density screens. Everything below draws in pixels of the 500 x 360 layout either way.
void setPixelRatio(int ratio);
int pixelRatio();

// An opaque canvas of `size` pixels to paint on (premultiplied ARGB, for fast compositing).
QImage makeCanvas(QSize size, const QColor& fill);
// A transparent layer of `size` pixels.
QImage makeLayer(QSize size);
// The part of a picture at `rect`, in pixels of the layout.
QImage cropped(const QImage& picture, const QRect& rect);

// A copy of the source blurred by three box-blur passes of the given radius (in pixels of the
// layout).
QImage blurred(const QImage& source, int radius);

QFont titleFont(qreal pixelSize);   // bold italic, condensed
QFont buttonFont(qreal pixelSize);  // bold italic
QFont labelFont();                  // plain, for the previews

// The outline of a text with its baseline starting at the origin.
QPainterPath textPath(const QString& text, const QFont& font);

// The largest title font whose ink fits inside the box.
QFont fitTitleFont(const QString& text, QSizeF box);

// Paints the path so that its ink is centred horizontally in `box` and the
// capital height is centred vertically (descenders hang below).
QPainterPath centredText(const QString& text, const QFont& font, const QRectF& box);

QColor mix(const QColor& a, const QColor& b, qreal t);

} // namespace artwork
