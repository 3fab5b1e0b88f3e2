// The built-in skin: orange surround, black boxes, grey bevels.
#include "canvas.h"
#include "frame.h"
#include "skins.h"

#include <QRadialGradient>

namespace artwork {

namespace {

const QColor kOrange(0xFF, 0xAA, 0x05);
const QColor kPaleOrange(0xFF, 0xD4, 0x82);
const QColor kGrey(0x5F, 0x5F, 0x5F);

void concentricArcs(QPainter& p)
{
    // Ripples from the top right corner, behind the product name.
    p.save();
    p.setClipRect(QRectF(0, 0, 500, 86));
    p.setPen(QPen(kPaleOrange, 6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    for (int r = 22; r <= 162; r += 20)
        p.drawEllipse(QPointF(500, 0), r, r);
    p.restore();
}

void ringEmblem(QPainter& p, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal outer = 31;
    const qreal inner = 21;

    QRadialGradient ring(c, outer, c - QPointF(8, 10));
    ring.setColorAt(0, QColor(0x5C, 0x96, 0xFF));
    ring.setColorAt(0.75, QColor(0x1F, 0x5C, 0xD6));
    ring.setColorAt(1, QColor(0x0E, 0x33, 0x8C));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(c, outer, outer);

    p.setBrush(Qt::black);
    p.drawEllipse(c, inner + 1.5, inner + 1.5);

    QRadialGradient disc(c - QPointF(6, 7), inner * 1.5);
    disc.setColorAt(0, QColor(0xFF, 0xD0, 0x5A));
    disc.setColorAt(0.55, kOrange);
    disc.setColorAt(1, QColor(0xD9, 0x7E, 0x00));
    p.setBrush(disc);
    p.drawEllipse(c, inner, inner);

    // A highlight on the ring's upper left gives it some depth.
    QPen shine(QColor(255, 255, 255, 110), 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shine);
    p.setBrush(Qt::NoBrush);
    const qreal mid = (outer + inner + 1.5) / 2;
    p.drawArc(QRectF(c.x() - mid, c.y() - mid, 2 * mid, 2 * mid), 100 * 16, 60 * 16);
}

} // namespace

SkinArt builtinSkin()
{
    FrameStyle s;
    s.surroundTop = kOrange;
    s.surroundBottom = kOrange;
    s.boxFill = Qt::black;
    s.boxBar = kGrey;
    s.areaFill = Qt::black;
    s.areaBand = kGrey;
    s.titleFill = Qt::black;
    s.surroundDecor = concentricArcs;
    s.emblem = ringEmblem;

    SkinArt art;
    art.background = paintBackground(s);

    ButtonLook& look = art.looks[Default];
    look.fillTop = QColor(0x30, 0x30, 0x30);
    look.fillBottom = Qt::black;
    look.rim = QColor(0x8A, 0x52, 0x00);
    look.gloss = QColor(255, 255, 255, 45);
    look.text = Qt::white;
    look.shadow = QColor(0xB8, 0x6A, 0x00, 210);
    art.looks[Enter] = look;
    art.looks[Click] = look;
    return art;
}

} // namespace artwork
