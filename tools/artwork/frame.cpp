/*
 * Composes the window background from a FrameStyle, whose colours and callbacks vary the look
 * while the geometry stays fixed by the layout constants. paintBackground works from back to
 * front: surround, emblem box, content area, product name. The name's outline comes from titlePath
 * both when it is painted and when titleInk measures it, so the layout checks see the position
 * that is really drawn.
 */
#include "frame.h"

#include "canvas.h"
#include "layout.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace artwork {

namespace {

const QString kProductName = QStringLiteral("Quarnelbox");
constexpr qreal kBarWidth = 5;
constexpr qreal kBoxRadius = 12;
constexpr qreal kAreaRadius = 16;
constexpr qreal kBandInset = 3;
constexpr qreal kBandWidth = 9;

QPainterPath rounded(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

QPainterPath titlePath()
{
    const QRectF area = layout::kTitleArea;
    const QFont font = fitTitleFont(kProductName, area.size());
    const QPainterPath path = textPath(kProductName, font);
    const QRectF ink = path.boundingRect();
    // Right-aligned, resting on the bottom of its room.
    return path.translated(area.right() - ink.right(), area.bottom() - ink.bottom());
}

void paintSurround(QPainter& p, const FrameStyle& s)
{
    QLinearGradient g(0, 0, 0, layout::kWindow.height());
    g.setColorAt(0, s.surroundTop);
    g.setColorAt(1, s.surroundBottom);
    p.fillRect(QRect(QPoint(0, 0), layout::kWindow), g);
    // This callback runs without save and restore, unlike the emblem and areaDecor ones, so it has
    // to leave the painter's state as it found it.
    if (s.surroundDecor)
        s.surroundDecor(p);
}

void paintEmblemBox(QPainter& p, const FrameStyle& s)
{
    const QRectF whole = layout::kEmblemBox;
    // The box gives up 5 pixels at the right and bottom. The same shape shifted by 5 both ways
    // then ends exactly at the full rectangle's edges and shows as the bar.
    const QRectF box = whole.adjusted(0, 0, -kBarWidth, -kBarWidth);
    p.fillPath(rounded(box.translated(kBarWidth, kBarWidth), kBoxRadius), s.boxBar);
    p.fillPath(rounded(box, kBoxRadius), s.boxFill);
    if (s.emblem) {
        p.save();
        p.setClipPath(rounded(box, kBoxRadius));
        s.emblem(p, box);
        p.restore();
    }
}

void paintContentArea(QPainter& p, const FrameStyle& s)
{
    const QRectF outer = layout::kContentArea;
    const QPainterPath area = rounded(outer, kAreaRadius);
    p.fillPath(area, s.areaFill);

    // The band: the inset shape minus the same shape pushed down and right,
    // which leaves an L along the top and left with a rounded inner corner.
    const QRectF inset = outer.adjusted(kBandInset, kBandInset, -kBandInset, -kBandInset);
    const qreal r = kAreaRadius - kBandInset;
    const QPainterPath inner = rounded(inset, r);
    // Only the left and top edges move, by 9, so the band covers 3 to 12 pixels in from the outer
    // edge.
    const QPainterPath pushed = rounded(inset.adjusted(kBandWidth, kBandWidth, 0, 0), r);
    p.fillPath(inner.subtracted(pushed), s.areaBand);

    if (s.areaGlow.isValid()) {
        // A soft fade off the band, so it reads as a lit bevel rather than a stripe.
        QImage glow = makeLayer(layout::kWindow);
        {
            QPainter gp(&glow);
            gp.setRenderHint(QPainter::Antialiasing);
            gp.fillPath(inner.subtracted(pushed), s.areaGlow);
        }
        glow = blurred(glow, 3);
        p.save();
        // Clipped to the area inside the band, only the light that the blur spreads inwards is
        // added; the band keeps its own colour.
        p.setClipPath(pushed);
        p.drawImage(0, 0, glow);
        p.restore();
    }
    if (s.areaDecor) {
        p.save();
        p.setClipPath(pushed);
        s.areaDecor(p, pushed);
        p.restore();
    }
}

void paintTitle(QPainter& p, const FrameStyle& s)
{
    const QPainterPath path = titlePath();
    if (s.titleShadow.isValid()) {
        QImage shadow = makeLayer(layout::kWindow);
        {
            QPainter sp(&shadow);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.fillPath(path.translated(1.5, 2), s.titleShadow);
        }
        p.drawImage(0, 0, blurred(shadow, 2));
    }
    // The pen straddles the letters' edge and the fill then covers its inner half, so 1.25 pixels
    // of outline stay visible around them.
    if (s.titleOutline.isValid())
        p.strokePath(path, QPen(s.titleOutline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, s.titleFill);
}

} // namespace

QRectF titleInk()
{
    // Outline and shadow reach a little beyond the letters.
    return titlePath().boundingRect().adjusted(-2, -2, 4, 5);
}

QImage paintBackground(const FrameStyle& style)
{
    QImage img = makeCanvas(layout::kWindow, style.surroundTop);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The surround fills the whole window, so it has to come before the other parts.
    paintSurround(p, style);
    paintEmblemBox(p, style);
    paintContentArea(p, style);
    paintTitle(p, style);
    return img;
}

} // namespace artwork
