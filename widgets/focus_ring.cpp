/*
 * Paints a ring as two nested filled bands, and saves and restores the painter's state around them
 * so the caller's pen, brush and hints survive.
 */
#include "widgets/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

namespace quarnel {

void drawFocusRing(QPainter& painter, const QRectF& outer, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto band = [&painter](const QRectF& out, qreal r, const QColor& colour) {
        const QRectF in = out.adjusted(kFocusBandWidth, kFocusBandWidth, -kFocusBandWidth, -kFocusBandWidth);
        QPainterPath path;
        path.addRoundedRect(out, r, r);
        path.addRoundedRect(in, qMax<qreal>(r - kFocusBandWidth, 0), qMax<qreal>(r - kFocusBandWidth, 0));
        painter.setBrush(colour);
        painter.drawPath(path);  // odd-even fill: the band between the two
    };
    band(outer, radius, Qt::black);
    // The white band starts at the black one's inner edge: radius 5 gives corners 5 to 3, then 3
    // to 1; radius 3 gives 3 to 1, then 1 to 0.
    band(outer.adjusted(kFocusBandWidth, kFocusBandWidth, -kFocusBandWidth, -kFocusBandWidth),
         qMax<qreal>(radius - kFocusBandWidth, 0), Qt::white);
    painter.restore();
}

}  // namespace quarnel
