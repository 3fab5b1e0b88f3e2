#include "windows_icon.h"

#include <QtEndian>

#include <stdexcept>

namespace artwork {

namespace {

// The ICO layout: a 6-byte header (0, type 1, the number of pictures), one 16-byte entry a picture
// (width, height, colours, reserved, planes, bits a pixel, size, offset), then the pictures.
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

void putWord(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLong(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// One picture of the file: the first 12 bytes of its entry (all but the offset) and its data.
struct Encoded {
    QByteArray entry;
    QByteArray data;
};

// A 32-bit bitmap with alpha: a BITMAPINFOHEADER of twice the height (the colours, then the
// mask), the BGRA rows bottom up, then the AND mask (1 where fully transparent), its rows padded
// to 4 bytes. Written here rather than by Qt's ICO writer, which leaves the mask rows' padding
// unset, so that its bytes change from run to run.
Encoded encodeBitmap(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    if (width != height || width >= 256)
        throw std::runtime_error("an icon bitmap must be square and below 256 px");
    const int maskRow = (width + 31) / 32 * 4;
    const quint32 colourBytes = quint32(width) * quint32(height) * 4;
    const quint32 maskBytes = quint32(maskRow) * quint32(height);

    QByteArray data;
    putLong(data, 40);                // the header's size
    putLong(data, quint32(width));
    putLong(data, quint32(2 * height));
    putWord(data, 1);                 // planes
    putWord(data, 32);                // bits a pixel
    putLong(data, 0);                 // no compression
    putLong(data, colourBytes + maskBytes);
    data.append(16, '\0');            // resolution, palette: none
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            putLong(data, image.pixel(x, y)); // 0xAARRGGBB, little-endian: B, G, R, A
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        data.append(row);
    }

    QByteArray entry;
    entry.append(char(width));
    entry.append(char(height));
    entry.append(2, '\0'); // no palette, reserved
    putWord(entry, 1);
    putWord(entry, 32);
    putLong(entry, quint32(data.size()));
    return {entry, data};
}

Encoded pngPicture(const QByteArray& png)
{
    QByteArray entry;
    entry.append(4, '\0'); // 0 x 0 stands for 256 x 256; no palette
    putWord(entry, 1);     // planes
    putWord(entry, 32);    // bits a pixel
    putLong(entry, quint32(png.size()));
    return {entry, png};
}

} // namespace

QByteArray windowsIconFile(const QList<QImage>& bitmaps, const QByteArray& png256)
{
    QList<Encoded> pictures;
    for (const QImage& image : bitmaps)
        pictures.append(encodeBitmap(image));
    pictures.append(pngPicture(png256));

    QByteArray out;
    putWord(out, 0);
    putWord(out, 1);
    putWord(out, quint16(pictures.size()));
    quint32 offset = kHeaderSize + kEntrySize * quint32(pictures.size());
    for (const Encoded& picture : pictures) {
        out.append(picture.entry);
        putLong(out, offset);
        offset += quint32(picture.data.size());
    }
    for (const Encoded& picture : pictures)
        out.append(picture.data);
    return out;
}

} // namespace artwork
