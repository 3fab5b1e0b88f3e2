/*
 * Draws the emblem from code and turns it into icon files. One paint routine serves the PNGs, the
 * Windows icon bitmaps and the SVG, so a change to the drawing reaches them all. The SVG takes an
 * extra step: it is rendered back and compared with the raster picture before it is saved. Errors
 * are thrown as std::runtime_error, so a failure part way leaves the icons saved earlier in place.
 */
#include "emblem.h"

#include "windows_icon.h"
#include "writer.h"

#include <QDir>
#include <QRadialGradient>

#include <stdexcept>

#include <QBuffer>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <cmath>

namespace artwork {

namespace {

// In emblem units, before scaling, like kEmblemRadius.
constexpr qreal kInnerRadius = 21;

void makeDir(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create folder " + dir.toStdString());
}

void paintIcon(QPainter& p, qreal size)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A hair of margin so the ring's antialiased edge is not cut off.
    const qreal scale = size / (2 * kEmblemRadius + 2);
    // The emblem with its margin spans 2 * 31 + 2 = 64 units, so a 64 px icon is drawn at scale 1
    // and a 16 px one at 0.25. The centre below is therefore (32, 32) at every size.
    p.scale(scale, scale);
    paintEmblem(p, QPointF(kEmblemRadius + 1, kEmblemRadius + 1));
}

// The scalable icon drawn back at 64 px must look like the 64 px picture: Qt's SVG output may
// drop what it cannot express (a gradient's focal point, an arc), and that would go unnoticed.
void checkSvgMatches(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw std::runtime_error("the scalable icon is not valid SVG");
    // Both pictures go to the same unpremultiplied byte order, so that equal indexes below compare
    // the same channel.
    const QImage painted = emblemIcon(64).convertToFormat(QImage::Format_RGBA8888);
    QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The block ends the painter before the image it paints on is converted and replaced.
        QPainter p(&drawn);
        renderer.render(&p);
    }
    drawn = drawn.convertToFormat(QImage::Format_RGBA8888);
    double total = 0;
    for (int y = 0; y < 64; ++y) {
        const uchar* a = painted.constScanLine(y);
        const uchar* b = drawn.constScanLine(y);
        for (int i = 0; i < 64 * 4; ++i)
            total += std::abs(int(a[i]) - int(b[i]));
    }
    // The mean runs over 16384 channel bytes, so the limit of 4 allows a summed difference of
    // 65536. That tolerates small differences in edge smoothing.
    const double mean = total / (64 * 64 * 4);
    if (mean > 4)
        throw std::runtime_error("the scalable icon differs from the 64 px icon (mean difference "
                                 + std::to_string(mean) + " of 255)");
}

} // namespace

void paintEmblem(QPainter& p, QPointF c)
{
    const qreal outer = kEmblemRadius;
    const qreal inner = kInnerRadius;
    p.save();

    // The focal point sits up and left of the centre, which puts the lightest blue there.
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
    disc.setColorAt(0.55, QColor(0xFF, 0xAA, 0x05));
    disc.setColorAt(1, QColor(0xD9, 0x7E, 0x00));
    p.setBrush(disc);
    p.drawEllipse(c, inner, inner);

    // A highlight on the ring's upper left gives it some depth.
    QPen shine(QColor(255, 255, 255, 110), 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shine);
    p.setBrush(Qt::NoBrush);
    // Halfway across the visible blue band: (31 + 21 + 1.5) / 2 = 26.75.
    const qreal mid = (outer + inner + 1.5) / 2;
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this arc
    // runs from 100 to 160 degrees.
    p.drawArc(QRectF(c.x() - mid, c.y() - mid, 2 * mid, 2 * mid), 100 * 16, 60 * 16);
    p.restore();
}

QImage emblemIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintIcon(p, size);
    return img;
}

void writeIcons(const QString& dir)
{
    makeDir(dir);
    // Kept from the loop for the .ico, which relies on 256 being among kIconSizes.
    QByteArray png256;
    for (int size : kIconSizes) {
        const QByteArray png = rgbaPng(emblemIcon(size));
        saveFile(png, dir + QStringLiteral("/quarnelbox-%1.png").arg(size));
        if (size == 256)
            png256 = png;
    }
    QList<QImage> bitmaps;
    for (int size : kWindowsIconBitmapSizes)
        bitmaps.append(emblemIcon(size));
    saveFile(windowsIconFile(bitmaps, png256), dir + QStringLiteral("/quarnelbox.ico"));

    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(64, 64));
    generator.setViewBox(QRectF(0, 0, 64, 64));
    generator.setTitle(QStringLiteral("Quarnelbox"));
    {
        // The generator completes the document when its painter ends, so the block must close
        // before the buffer is read.
        QPainter p(&generator);
        paintIcon(p, 64);
    }
    checkSvgMatches(svg.data());
    saveFile(svg.data(), dir + QStringLiteral("/quarnelbox.svg"));
}

} // namespace artwork
