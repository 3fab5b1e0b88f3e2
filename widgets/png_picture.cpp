#include "widgets/png_picture.h"

#include "paths/byte_paths.h"

#include <QFile>
#include <QImageReader>

namespace quarnel {

std::optional<QImage> readPngPicture(const QString& path)
{
    // Only an ordinary file: opening a FIFO or a device would block or read without end.
    QFile file;
    if (!openRegularFile(path, file))
        return std::nullopt;
    QImageReader reader(&file, "png");
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();  // read from the header, before any pixel is decoded
    if (!declared.isValid() || declared.width() > kMaxPictureSide
        || declared.height() > kMaxPictureSide)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

}  // namespace quarnel
