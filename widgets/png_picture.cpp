#include "widgets/png_picture.h"

#include "paths/byte_paths.h"

#include <QFile>
#include <QImageReader>

#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

// The picture loadPicture shows, as an image (which any thread may make).
std::optional<QImage> readPicture(const QString& path, qreal devicePixelRatio)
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
                return sharp;
            }
        }
    }
    return image;
}

// Pictures being read ahead, each by its path and ratio.
class ReadAhead {
public:
    using Result = std::shared_future<std::optional<QImage>>;

    ~ReadAhead() { forget(); }

    void start(const QStringList& paths, qreal devicePixelRatio)
    {
        std::vector<std::pair<QString, std::promise<std::optional<QImage>>>> work;
        {
            const std::lock_guard lock(mutex_);
            for (const QString& path : paths) {
                work.emplace_back(path, std::promise<std::optional<QImage>>());
                pending_.emplace(key(path, devicePixelRatio), work.back().second.get_future().share());
            }
        }
        threads_.emplace_back([work = std::move(work), devicePixelRatio]() mutable {
            for (auto& [path, promise] : work)
                promise.set_value(readPicture(path, devicePixelRatio));
        });
    }

    // The result for the path and ratio, once; nothing when it was not read ahead.
    std::optional<Result> take(const QString& path, qreal devicePixelRatio)
    {
        const std::lock_guard lock(mutex_);
        const auto found = pending_.find(key(path, devicePixelRatio));
        if (found == pending_.end())
            return std::nullopt;
        Result result = found->second;
        pending_.erase(found);
        return result;
    }

    void forget()
    {
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
        const std::lock_guard lock(mutex_);
        pending_.clear();
    }

private:
    static QString key(const QString& path, qreal devicePixelRatio)
    {
        return QString::number(devicePixelRatio) + QLatin1Char(' ') + path;
    }

    std::mutex mutex_;
    std::map<QString, Result> pending_;
    std::vector<std::thread> threads_;  // only the GUI thread starts and joins them
};

ReadAhead& readAheadPictures()
{
    static ReadAhead instance;
    return instance;
}

}  // namespace

std::optional<QPixmap> loadPicture(const QString& path, qreal devicePixelRatio)
{
    std::optional<QImage> image;
    if (const std::optional<ReadAhead::Result> ahead = readAheadPictures().take(path, devicePixelRatio))
        image = ahead->get();
    else
        image = readPicture(path, devicePixelRatio);
    if (!image)
        return std::nullopt;
    return QPixmap::fromImage(*image);
}

void readAhead(const QStringList& paths, qreal devicePixelRatio)
{
#ifdef Q_OS_WIN
    // Under wine, a program whose pictures were decoded on a second thread crashes or hangs when
    // it ends (in Qt's thread data, with std::thread and QThread alike); Windows builds decode on
    // the GUI thread as the window needs each picture.
    Q_UNUSED(paths);
    Q_UNUSED(devicePixelRatio);
#else
    readAheadPictures().start(paths, devicePixelRatio);
#endif
}

void forgetReadAhead()
{
    readAheadPictures().forget();
}

}  // namespace quarnel
