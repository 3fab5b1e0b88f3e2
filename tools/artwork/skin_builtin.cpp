// The built-in skin: orange surround, black boxes, grey bevels.
#include "canvas.h"
#include "emblem.h"
#include "frame.h"
#include "skins.h"


namespace artwork {

namespace {

const QColor kOrange(0xFF, 0xAA, 0x05);
const QColor kPaleOrange(0xFF, 0xD4, 0x82);
const QColor kGrey(0x5F, 0x5F, 0x5F);

void concentricArcs(QPainter& p)
{
    // Ripples from the top right corner, behind the product name.
    p.save();
    // The larger circles reach below y 86, so the clip keeps them in the top strip.
    p.setClipRect(QRectF(0, 0, 500, 86));
    p.setPen(QPen(kPaleOrange, 6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Eight circles with radii 22, 42 and so on to 162. The 6-pixel pen leaves gaps of 14, and as
    // the centre is the corner itself, only a quarter of each circle lands on the picture.
    for (int r = 22; r <= 162; r += 20)
        p.drawEllipse(QPointF(500, 0), r, r);
    p.restore();
}

void ringEmblem(QPainter& p, const QRectF& box)
{
    paintEmblem(p, box.center());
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

    ButtonPaint& look = art.paint(ButtonLook::Default);
    look.fillTop = QColor(0x30, 0x30, 0x30);
    look.fillBottom = Qt::black;
    look.rim = QColor(0x8A, 0x52, 0x00);
    look.gloss = QColor(255, 255, 255, 45);
    look.text = Qt::white;
    look.shadow = QColor(0xB8, 0x6A, 0x00, 210);
    // These copy the values as they stand now, so every field of look must be set before this
    // point. writeBuiltin saves the Default look alone, but the preview also draws the other two.
    art.paint(ButtonLook::Enter) = look;
    art.paint(ButtonLook::Click) = look;
    return art;
}

} // namespace artwork
