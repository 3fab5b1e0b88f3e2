/*
 * Supplies images, blurring, fonts and text outlines that work in layout pixels whatever the
 * device pixel ratio. The ratio and the two font family names are shared state: the ratio is read
 * when a canvas is made, the families when a font is made, so setPixelRatio and loadFonts belong
 * before any drawing. Text is handled as outlines, which lets callers measure, move, stroke and
 * fill it like other shapes.
 */
#include "canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace artwork {

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";
const char* const kFontFiles[] = {
    "DejaVuSans.ttf",
    "DejaVuSans-BoldOblique.ttf",
    "DejaVuSansCondensed-BoldOblique.ttf",
};

QString gSansFamily;
QString gCondensedFamily;
int gPixelRatio = 1;

// One horizontal box-blur pass over premultiplied ARGB pixels.
void boxBlurRows(const QImage& in, QImage& out, int r)
{
    // The two images must have the same size and separate pixels, because source pixels are still
    // read after their place in the output has been written.
    const int w = in.width();
    const int span = 2 * r + 1;
    for (int y = 0; y < in.height(); ++y) {
        auto src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        auto dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int x, int sign) {
            const QRgb p = src[std::clamp(x, 0, w - 1)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // The window is summed once per row and then slides, so the cost per pixel does not grow
        // with the radius. Edge pixels repeat outwards: with r = 1 the first window holds pixel 0
        // twice and pixel 1 once.
        for (int x = -r; x <= r; ++x)
            add(x, 1);
        for (int x = 0; x < w; ++x) {
            // All four sums are divided alike, so no colour can exceed its alpha and the result
            // stays valid premultiplied data.
            dst[x] = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
            add(x - r, -1);
            add(x + r + 1, 1);
        }
    }
}

// Turns columns into rows so that the row blur can serve for the vertical direction too. It works
// on 32-bit pixels and does not carry over the device pixel ratio.
QImage transposed(const QImage& img)
{
    QImage out(img.height(), img.width(), img.format());
    for (int y = 0; y < img.height(); ++y) {
        auto src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            reinterpret_cast<QRgb*>(out.scanLine(x))[y] = src[x];
    }
    return out;
}

} // namespace

void loadFonts()
{
    for (const char* file : kFontFiles) {
        const QString path = QString::fromLatin1(kFontDir) + QString::fromLatin1(file);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            throw std::runtime_error("cannot load font " + path.toStdString()
                                     + " (install fonts-dejavu-core)");
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw std::runtime_error("font without a family: " + path.toStdString());
        // The plain and bold oblique files both set the sans family; bold and italic are chosen
        // later, in makeFont.
        if (path.contains(QLatin1String("Condensed")))
            gCondensedFamily = families.first();
        else
            gSansFamily = families.first();
    }
}

void setPixelRatio(int ratio)
{
    gPixelRatio = ratio;
}

int pixelRatio()
{
    return gPixelRatio;
}

QImage makeCanvas(QSize size, const QColor& fill)
{
    QImage img(size * gPixelRatio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(gPixelRatio);
    img.fill(fill);
    return img;
}

QImage makeLayer(QSize size)
{
    return makeCanvas(size, Qt::transparent);
}

QImage cropped(const QImage& picture, const QRect& rect)
{
    const qreal ratio = picture.devicePixelRatio();
    // QImage::copy counts device pixels, so at ratio 2 a rectangle at (10, 20) of 100 x 30 is
    // taken from (20, 40) as 200 x 60.
    QImage part = picture.copy(QRect((QPointF(rect.topLeft()) * ratio).toPoint(), rect.size() * ratio));
    part.setDevicePixelRatio(ratio);
    return part;
}

QImage blurred(const QImage& source, int radius)
{
    const qreal ratio = source.devicePixelRatio();
    QImage a = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    radius = qRound(radius * ratio);
    if (radius <= 0)
        return a;
    // Each pass writes to b and the swap brings the result back to a. When a still shares its
    // pixels with the source, the write after the swap detaches them, so the caller's picture is
    // unchanged.
    QImage b(a.size(), a.format());
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(a, b, radius);
        std::swap(a, b);
    }
    a = transposed(a);
    // Width and height have changed places, so the scratch image is made anew.
    b = QImage(a.size(), a.format());
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(a, b, radius);
        std::swap(a, b);
    }
    a = transposed(a);
    a.setDevicePixelRatio(ratio);
    return a;
}

static QFont makeFont(const QString& family, qreal pixelSize, bool bold, bool italic)
{
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont titleFont(qreal pixelSize)
{
    // Tightened a little so the name can be larger in its narrow room.
    QFont f = makeFont(gCondensedFamily, pixelSize, true, true);
    f.setLetterSpacing(QFont::PercentageSpacing, 96);
    return f;
}
QFont buttonFont(qreal pixelSize) { return makeFont(gSansFamily, pixelSize, true, true); }
QFont labelFont() { return makeFont(gSansFamily, 11, false, false); }

QPainterPath textPath(const QString& text, const QFont& font)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    return path;
}

// Tries whole pixel sizes from 8 to 96 and stops at the first that is too wide or too high. A text
// too large even at 8 still gets size 8.
QFont fitTitleFont(const QString& text, QSizeF box)
{
    QFont best = titleFont(8);
    for (int px = 8; px <= 96; ++px) {
        const QFont f = titleFont(px);
        const QRectF ink = textPath(text, f).boundingRect();
        if (ink.width() > box.width() || ink.height() > box.height())
            break;
        best = f;
    }
    return best;
}

QPainterPath centredText(const QString& text, const QFont& font, const QRectF& box)
{
    const QPainterPath path = textPath(text, font);
    const QRectF ink = path.boundingRect();
    const qreal cap = QFontMetricsF(font).capHeight();
    const qreal dx = box.center().x() - ink.center().x();
    // The baseline goes half a capital below the centre: with the centre at y 14 and capitals 10
    // high it lies at 19 and their tops at 9.
    const qreal dy = box.center().y() + cap / 2.0;
    return path.translated(dx, dy);
}

// Blends linearly from a at t = 0 to b at t = 1. Alpha is not blended; the result is opaque.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

} // namespace artwork
