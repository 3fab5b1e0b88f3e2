/*
 * Paints one button as a stack of layers over a copy of the backdrop: glow and drop shadow first,
 * then the bar's gradient, the clipped gloss and pressed shading, the rim, and the word last. Soft
 * layers are drawn apart and blurred before they are laid on. An invalid glow, shadow, gloss or
 * text shadow colour leaves that layer out.
 */
#include "button.h"

#include "canvas.h"
#include "layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

constexpr qreal kRadius = 9;
// The bar leaves room round it for the shadow and the glow.
const QRectF kBar(3.5, 2.5, 103, 23);

QPainterPath barPath(QPointF shift)
{
    QPainterPath p;
    p.addRoundedRect(kBar.translated(shift), kRadius, kRadius);
    return p;
}

// A stroke straddles the path, so the glow's width of 4.5 reaches 2.25 beyond the bar before the
// blur spreads it further. The inner scope ends the painter before the layer is read for blurring.
QImage softLayer(const QPainterPath& path, const QColor& colour, qreal stroke, int blur)
{
    QImage layer = makeLayer(layout::kButton);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        if (stroke > 0)
            lp.strokePath(path, QPen(colour, stroke));
        lp.fillPath(path, colour);
    }
    return blurred(layer, blur);
}

} // namespace

QImage paintButton(const QImage& backdrop, const QString& word, const ButtonPaint& look)
{
    QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const QPainterPath bar = barPath(look.shift);
    if (look.glow.isValid())
        p.drawImage(0, 0, softLayer(bar, look.glow, 4.5, 2));
    if (look.shadow.isValid() && !look.sunken)
        p.drawImage(0, 0, softLayer(bar.translated(0, 2.5), look.shadow, 0, 1));

    QLinearGradient fill(0, kBar.top(), 0, kBar.bottom());
    fill.setColorAt(0, look.fillTop);
    fill.setColorAt(1, look.fillBottom);
    p.fillPath(bar, fill);

    p.save();
    p.setClipPath(bar);
    if (look.gloss.isValid()) {
        // With no shift this spans y 3.5 to 14: the bar's upper half, less one pixel at the top.
        const QRectF upper = kBar.translated(look.shift).adjusted(2, 1, -2, -kBar.height() / 2);
        QLinearGradient shine(0, upper.top(), 0, upper.bottom());
        shine.setColorAt(0, look.gloss);
        QColor clear = look.gloss;
        clear.setAlpha(0);
        shine.setColorAt(1, clear);
        QPainterPath gp;
        gp.addRoundedRect(upper, kRadius - 2, kRadius - 2);
        p.fillPath(gp, shine);
    }
    if (look.sunken) {
        // Light falls from above, so a pressed bar is shaded at its top edge.
        QImage inner = makeLayer(layout::kButton);
        {
            QPainter ip(&inner);
            ip.setRenderHint(QPainter::Antialiasing);
            // Moved down by half its width of 3, the stroke covers the first 3 pixels below the
            // top edge; along the bottom it falls outside the clip.
            ip.strokePath(bar.translated(0, 1.5), QPen(QColor(0, 0, 0, 150), 3));
        }
        p.drawImage(0, 0, blurred(inner, 1));
    }
    p.restore();

    p.strokePath(bar, QPen(look.rim, 1.2));

    QRectF textBox = kBar.translated(look.shift);
    const QPainterPath text = centredText(word, buttonFont(14), textBox);
    if (look.textShadow.isValid())
        p.fillPath(text.translated(0.8, 1.2), look.textShadow);
    p.fillPath(text, look.text);
    return img;
}

} // namespace artwork
