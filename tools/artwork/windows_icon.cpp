#include "windows_icon.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <stdexcept>
#include <string>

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

// One picture as Qt's ICO writer encodes it alone: its 16-byte entry (offset aside) and its data.
struct Encoded {
    QByteArray entry; // the first 12 bytes of its entry: all but the offset
    QByteArray data;
};

Encoded encodeBitmap(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32)))
        throw std::runtime_error("cannot encode a " + std::to_string(image.width())
                                 + " px icon: " + writer.errorString().toStdString());
    const QByteArray file = buffer.data();
    if (file.size() < kHeaderSize + kEntrySize || qFromLittleEndian<quint16>(file.constData() + 4) != 1)
        throw std::runtime_error("Qt's ICO writer wrote no single picture");
    return {file.mid(kHeaderSize, kEntrySize - 4), file.mid(kHeaderSize + kEntrySize)};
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
