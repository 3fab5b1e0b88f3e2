// The background's common frame: surround, emblem box, product name and the
// dark content area, in the places the window's controls expect them.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace artwork {

struct FrameStyle {
    QColor surroundTop;       // the surround is a vertical blend of these two
    QColor surroundBottom;
    QColor boxFill;           // emblem box
    QColor boxBar;            // bar along its right and bottom edges
    QColor areaFill;          // content area
    QColor areaBand;          // band along its top and left inner edges
    QColor areaGlow;          // soft light at the band's inner edge; invalid for none
    QColor titleFill;
    QColor titleShadow;       // invalid for none
    QColor titleOutline;      // invalid for none
    // Drawn on the surround before anything else (backdrop of the name, hills...).
    std::function<void(QPainter&)> surroundDecor;
    // Drawn inside the emblem box; the rectangle is the box without its bar.
    std::function<void(QPainter&, const QRectF&)> emblem;
    // Drawn on the content area above the band (texture, glow); may be empty.
    std::function<void(QPainter&, const QPainterPath& area)> areaDecor;
};

QImage paintBackground(const FrameStyle& style);

// Where the product name ends up, for the layout checks.
QRectF titleInk();

} // namespace artwork
