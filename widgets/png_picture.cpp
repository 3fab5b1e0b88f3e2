#include "widgets/png_picture.h"

#include "paths/byte_paths.h"

#include <QFile>
#include <QImageReader>

namespace quarnel {

namespace {

bool isBuiltIn(const QString& path)
{
    return path.startsWith(QLatin1String(":/"));
}

}  // namespace

std::optional<QImage> readPngPicture(const QString& path)
{
    // Only an ordinary file: opening a FIFO or a device would block or read without end.
    QFile file;
    if (isBuiltIn(path)) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
    } else if (!openRegularFile(path, file)) {
        return std::nullopt;
    }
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

QString doubleDensityName(const QString& path)
{
    const QLatin1String png(".png");
    return path.endsWith(png) ? path.chopped(png.size()) + QLatin1String("@2x") + png : QString();
}

std::optional<QPixmap> loadPicture(const QString& path, qreal devicePixelRatio)
{
    const std::optional<QImage> image = readPngPicture(path);
    if (!image)
        return std::nullopt;
    if (devicePixelRatio > 1) {
        const QString doubled = doubleDensityName(path);
        if (!doubled.isEmpty()) {
            std::optional<QImage> sharp = readPngPicture(doubled);
            if (sharp && sharp->size() == image->size() * 2) {
                sharp->setDevicePixelRatio(2);
                return QPixmap::fromImage(*sharp);
            }
        }
    }
    return QPixmap::fromImage(*image);
}

}  // namespace quarnel
