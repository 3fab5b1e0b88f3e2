// "Midnight": a dusk-blue surround, a deep navy content area, teal light.
#include "canvas.h"
#include "frame.h"
#include "layout.h"
#include "skins.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace artwork {

namespace {

const QColor kNavy(0x0B, 0x1A, 0x33);
const QColor kTeal(0x2B, 0xC0, 0xC0);
const QColor kDuskTop(0xB4, 0xD0, 0xEA);
const QColor kDuskBottom(0x6A, 0x9A, 0xC2);

// The centre is the control point of all four sides, so they bend inward and leave narrow points.
// The middle of a side lies only r / 4 from the centre on each axis: 1.5 pixels for the star of
// radius 6.
void star(QPainter& p, QPointF c, qreal r, const QColor& colour)
{
    // A four-pointed twinkle.
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    p.fillPath(path, colour);
}

void nightSky(QPainter& p)
{
    p.save();
    // The clip holds for the rings alone. It is undone before the stars are drawn, which stay near
    // the top through their own coordinates.
    p.setClipRect(QRectF(0, 0, 500, 86));
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    // Six rings, with radii 30, 54, 78, 102, 126 and 150, centred on the corner so that a quarter
    // of each shows.
    for (int r = 30; r <= 150; r += 24)
        p.drawEllipse(QPointF(500, 0), r, r);
    p.restore();

    // Fixed seed: the same sky every time the pictures are made.
    QRandomGenerator rng(1977);
    // Star centres fall within x 336 to 496 and y 2 to 78. The radius stays below 4, so a star's
    // tips can pass these limits by almost that much.
    const QRectF sky(336, 2, 160, 76);
    // The generator is local, so drawing the sky again at another pixel ratio starts the same
    // sequence. Each star makes four draws from it: adding or removing one changes all the stars
    // after it.
    for (int i = 0; i < 26; ++i) {
        const QPointF c(sky.left() + rng.bounded(sky.width()), sky.top() + rng.bounded(sky.height()));
        const qreal r = 1.5 + rng.bounded(2.5);
        star(p, c, r, QColor(255, 255, 255, 120 + rng.bounded(100)));
    }
    // The one large star has a fixed place and takes nothing from the generator.
    star(p, QPointF(346, 12), 6, QColor(255, 255, 255, 220));
}

// The layers go on from the outside in: a full disc for the ring, a smaller disc that leaves 9
// pixels of it, then the crescent and two stars.
void moonEmblem(QPainter& p, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal outer = 31;
    const qreal inner = 22;

    QRadialGradient ring(c, outer, c - QPointF(8, 10));
    ring.setColorAt(0, QColor(0x8C, 0xF5, 0xF0));
    ring.setColorAt(0.7, kTeal);
    ring.setColorAt(1, QColor(0x0F, 0x6E, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(c, outer, outer);

    QRadialGradient disc(c - QPointF(5, 6), inner * 1.4);
    disc.setColorAt(0, QColor(0x2A, 0x55, 0x96));
    disc.setColorAt(1, QColor(0x0D, 0x20, 0x42));
    p.setBrush(disc);
    p.drawEllipse(c, inner, inner);

    // Crescent: a disc with a smaller disc taken out of it.
    QPainterPath moon;
    // The two centres are about 8.1 pixels apart, so the smaller disc cuts through the upper right
    // edge. What is left is thickest at the lower left, about 8.1 + 13 - 11 = 10 pixels.
    moon.addEllipse(c + QPointF(-2, 0), 13, 13);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(5, -4), 11, 11);
    // Subtracting the outlines, rather than painting a dark disc over the moon, lets the blue
    // gradient show through the gap.
    p.fillPath(moon.subtracted(bite), QColor(0xF4, 0xF1, 0xC9));
    star(p, c + QPointF(10, 8), 3.5, QColor(0xF4, 0xF1, 0xC9));
    star(p, c + QPointF(13, -8), 2, QColor(255, 255, 255, 200));
}

void deepWater(QPainter& p, const QPainterPath& area)
{
    // A faint teal light from the upper left, fading into the navy.
    const QRectF r = area.boundingRect();
    // Beyond the radius the last colour goes on, and its alpha is 0, so the right end of the area
    // keeps its plain fill.
    QRadialGradient light(r.topLeft(), r.width() * 0.9);
    light.setColorAt(0, QColor(0x2B, 0xC0, 0xC0, 40));
    light.setColorAt(1, QColor(0x2B, 0xC0, 0xC0, 0));
    p.fillPath(area, light);
}

} // namespace

SkinArt midnightSkin()
{
    FrameStyle s;
    s.surroundTop = kDuskTop;
    s.surroundBottom = kDuskBottom;
    s.boxFill = kNavy;
    s.boxBar = QColor(0x2E, 0x5F, 0x86);
    s.areaFill = kNavy;
    s.areaBand = QColor(0x1C, 0x4E, 0x70);
    s.areaGlow = QColor(0x3F, 0xD8, 0xD8, 90);
    s.titleFill = kNavy;
    s.titleShadow = QColor(0x0B, 0x1A, 0x33, 110);
    s.surroundDecor = nightSky;
    s.emblem = moonEmblem;
    s.areaDecor = deepWater;

    SkinArt art;
    art.folder = QStringLiteral("midnight");
    art.name = QStringLiteral("Midnight");
    art.note = QStringLiteral("Deep blue skin by the Quarnelbox team");
    // The style must be complete by now, because paintBackground turns it into pixels here.
    // buttonPicture later cuts the backdrop of every button out of this image.
    art.background = paintBackground(s);

    ButtonPaint& normal = art.paint(ButtonLook::Default);
    normal.fillTop = QColor(0x22, 0x42, 0x72);
    normal.fillBottom = kNavy;
    normal.rim = QColor(0x1F, 0x8F, 0x9A);
    normal.gloss = QColor(255, 255, 255, 45);
    normal.text = QColor(0xD8, 0xF3, 0xF5);
    normal.shadow = QColor(0x0B, 0x1A, 0x33, 130);

    ButtonPaint& hover = art.paint(ButtonLook::Enter);
    // Of normal's settings only the shadow survives, as the lines below replace the others. The
    // copy has to come before them, or it would wipe them out.
    hover = normal;
    hover.fillTop = QColor(0x2F, 0x63, 0xA6);
    hover.fillBottom = QColor(0x13, 0x2E, 0x55);
    hover.rim = QColor(0x8C, 0xF5, 0xF0);
    hover.gloss = QColor(255, 255, 255, 70);
    hover.text = Qt::white;
    hover.glow = QColor(0x3F, 0xF0, 0xF0, 230);

    // Starts from ButtonPaint's defaults, not from normal, so it has no gloss or shadow values of
    // normal's. The fill is darker at the top than at the bottom, the opposite of normal, and the
    // text turns navy to stand out from the teal.
    ButtonPaint& pressed = art.paint(ButtonLook::Click);
    pressed.fillTop = QColor(0x1B, 0x9C, 0xA2);
    pressed.fillBottom = QColor(0x3C, 0xD2, 0xCF);
    pressed.rim = kNavy;
    pressed.text = kNavy;
    pressed.sunken = true;
    pressed.shift = QPointF(1, 1);
    return art;
}

} // namespace artwork
