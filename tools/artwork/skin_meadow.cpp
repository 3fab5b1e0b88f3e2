// "Meadow": spring green, a morning sun at the top right, forest-green content area.
#include "canvas.h"
#include "frame.h"
#include "layout.h"
#include "skins.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace artwork {

namespace {

const QColor kForest(0x1F, 0x4A, 0x2A);
const QColor kLeaf(0x5D, 0xAE, 0x3F);
const QColor kSpringTop(0xF1, 0xF8, 0xDC);
const QColor kSpringBottom(0xC4, 0xE4, 0x9F);

// Paints from back to front: rays, sun, far hill, near hill. The painter's state is saved and
// restored so that the missing pen and the sun brush don't reach whatever is drawn next.
void sunAndHills(QPainter& p)
{
    p.save();
    p.setPen(Qt::NoPen);

    // Sun rays fanning out of the top right corner.
    const QPointF corner(500, 0);
    // The y axis runs downward, so 90 degrees points straight down and 180 to the left. The nine
    // rays start at 90, 100 and so on to 170 degrees, each 5 wide, and the last one ends at 175,
    // just short of the top edge.
    for (int i = 0; i < 9; ++i) {
        const qreal a0 = qDegreesToRadians(90.0 + i * 10.0);
        const qreal a1 = a0 + qDegreesToRadians(5.0);
        QPainterPath ray;
        ray.moveTo(corner);
        ray.lineTo(corner + QPointF(std::cos(a0), std::sin(a0)) * 170);
        ray.lineTo(corner + QPointF(std::cos(a1), std::sin(a1)) * 170);
        ray.closeSubpath();
        // The fade has the same radius as the rays' length, so they vanish at their tips with no
        // visible end.
        QRadialGradient fade(corner, 170);
        fade.setColorAt(0, QColor(0xFF, 0xE8, 0x80, 150));
        fade.setColorAt(1, QColor(0xFF, 0xE8, 0x80, 0));
        p.fillPath(ray, fade);
    }
    // The colour stays opaque to 0.8 x 46 = 36.8 pixels and then thins out to nothing at 46, which
    // softens the rim.
    QRadialGradient sun(corner, 46);
    sun.setColorAt(0, QColor(0xFF, 0xE0, 0x5A));
    sun.setColorAt(0.8, QColor(0xFF, 0xEC, 0x96));
    sun.setColorAt(1, QColor(0xFF, 0xEC, 0x96, 0));
    p.setBrush(sun);
    p.drawEllipse(corner, 46, 46);

    // Two rolling hills at the foot of the left column.
    // They run on under the content area, so its rounded corners show grass.
    QPainterPath back;
    // Both hills run the full 500 pixels and close along the bottom edge at y 360. The front one
    // starts 30 pixels lower at the left (330 against 300) and is filled later, so it covers the
    // foot of the back one.
    back.moveTo(0, 300);
    back.cubicTo(40, 280, 90, 286, 160, 318);
    back.cubicTo(260, 360, 400, 330, 500, 326);
    back.lineTo(500, 360);
    back.lineTo(0, 360);
    back.closeSubpath();
    p.fillPath(back, QColor(0xAE, 0xD8, 0x84));
    QPainterPath front;
    front.moveTo(0, 330);
    front.cubicTo(40, 318, 90, 312, 150, 326);
    front.cubicTo(260, 350, 420, 344, 500, 340);
    front.lineTo(500, 360);
    front.lineTo(0, 360);
    front.closeSubpath();
    p.fillPath(front, QColor(0x9C, 0xCE, 0x70));
    p.restore();
}

void sproutEmblem(QPainter& p, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal outer = 31;
    const qreal inner = 22;

    // The last argument moves the focal point up and to the left, which puts the highlight there.
    // It is about 12.8 pixels from the centre, well within the radius of 31.
    QRadialGradient ring(c, outer, c - QPointF(8, 10));
    ring.setColorAt(0, QColor(0xB8, 0xEE, 0x8A));
    ring.setColorAt(0.7, kLeaf);
    ring.setColorAt(1, QColor(0x2E, 0x6E, 0x25));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    // This fills a whole disc. The smaller one drawn over it leaves a ring of 31 - 22 = 9 pixels,
    // so the order matters.
    p.drawEllipse(c, outer, outer);

    // The farthest point of the disc lies about 22 + 7.8 = 29.8 pixels from this shifted centre. A
    // radius of 22 x 1.4 = 30.8 therefore covers the whole disc, with the darkest tone near the
    // lower right.
    QRadialGradient disc(c - QPointF(5, 6), inner * 1.4);
    disc.setColorAt(0, QColor(0xFF, 0xF2, 0xB0));
    disc.setColorAt(0.6, QColor(0xFF, 0xD8, 0x4A));
    disc.setColorAt(1, QColor(0xF0, 0xA8, 0x1C));
    p.setBrush(disc);
    p.drawEllipse(c, inner, inner);

    // A sprout: a curved stem and two leaves.
    const QPointF base = c + QPointF(0, 15);
    QPainterPath stem;
    stem.moveTo(base);
    stem.cubicTo(base + QPointF(-1, -8), base + QPointF(2, -16), base + QPointF(0, -22));
    p.strokePath(stem, QPen(kForest, 2.6, Qt::SolidLine, Qt::RoundCap));
    // Two curves from end to end form a leaf. n is perpendicular to the leaf and as long as it,
    // and a curve reaches half way to its control point, so the widest part is bulge times the
    // length: the first leaf, 14.8 long, is about 5.2 wide.
    auto leaf = [&](QPointF from, QPointF tip, qreal bulge) {
        const QPointF mid = (from + tip) / 2;
        const QPointF d = tip - from;
        const QPointF n(-d.y(), d.x());
        QPainterPath l;
        l.moveTo(from);
        l.quadTo(mid + n * bulge, tip);
        l.quadTo(mid - n * bulge, from);
        p.fillPath(l, kForest);
    };
    leaf(base + QPointF(0.5, -12), base + QPointF(13, -20), 0.35);
    leaf(base + QPointF(0.5, -16), base + QPointF(-11, -25), 0.35);
}

void dappledShade(QPainter& p, const QPainterPath& area)
{
    const QRectF r = area.boundingRect();
    // The light is gone at 0.9 of the width, before it reaches the upper right corner. Filling the
    // path instead of its bounding rectangle keeps the light inside the area's outline.
    QRadialGradient light(r.topLeft(), r.width() * 0.9);
    light.setColorAt(0, QColor(0x9C, 0xD6, 0x5C, 45));
    light.setColorAt(1, QColor(0x9C, 0xD6, 0x5C, 0));
    p.fillPath(area, light);
}

} // namespace

SkinArt meadowSkin()
{
    FrameStyle s;
    s.surroundTop = kSpringTop;
    s.surroundBottom = kSpringBottom;
    s.boxFill = kForest;
    s.boxBar = QColor(0x7D, 0xB4, 0x4F);
    s.areaFill = kForest;
    s.areaBand = QColor(0x4E, 0x8F, 0x3A);
    s.areaGlow = QColor(0xC8, 0xF0, 0x8A, 80);
    s.titleFill = kForest;
    s.titleShadow = QColor(0x1F, 0x4A, 0x2A, 80);
    s.surroundDecor = sunAndHills;
    s.emblem = sproutEmblem;
    s.areaDecor = dappledShade;

    SkinArt art;
    art.folder = QStringLiteral("meadow");
    art.name = QStringLiteral("Meadow");
    // writeSkin stores the name and the note as Latin-1, one line each, so both must keep to that
    // character set and hold no line break.
    art.note = QStringLiteral("Spring green skin by the Quarnelbox team");
    art.background = paintBackground(s);

    ButtonPaint& normal = art.paint(ButtonLook::Default);
    normal.fillTop = QColor(0x6C, 0xBA, 0x4A);
    normal.fillBottom = QColor(0x35, 0x80, 0x2A);
    normal.rim = QColor(0x24, 0x53, 0x2F);
    normal.gloss = QColor(255, 255, 255, 90);
    normal.text = Qt::white;
    normal.textShadow = QColor(0x14, 0x3C, 0x14, 170);
    normal.shadow = QColor(0x24, 0x53, 0x2F, 110);

    ButtonPaint& hover = art.paint(ButtonLook::Enter);
    // Copy first, then override: text, textShadow and shadow carry over from normal. A field set
    // on normal after this line would not reach hover.
    hover = normal;
    hover.fillTop = QColor(0x9A, 0xDE, 0x66);
    hover.fillBottom = QColor(0x4E, 0xA0, 0x34);
    hover.gloss = QColor(255, 255, 255, 120);
    hover.rim = QColor(0x9A, 0x74, 0x08);
    hover.glow = QColor(0xFF, 0xB8, 0x10, 255);

    // Not a copy of normal: gloss, glow, textShadow and shadow keep ButtonPaint's own defaults.
    // The fill runs from dark to light, the reverse of the resting button.
    ButtonPaint& pressed = art.paint(ButtonLook::Click);
    pressed.fillTop = kForest;
    pressed.fillBottom = QColor(0x2F, 0x6B, 0x35);
    pressed.rim = QColor(0x14, 0x33, 0x1C);
    pressed.text = QColor(0xFF, 0xE6, 0x80);
    pressed.sunken = true;
    pressed.shift = QPointF(1, 1);
    return art;
}

} // namespace artwork
