// POSIX: the URL carries the name's bytes, percent-encoded; only this machine's files are ours.
#include "widgets/dropped_file.h"

#include "paths/file_name_bytes.h"

#include <QUrl>

namespace quarnel {

std::optional<QString> localPathOfFileUrl(const QUrl& url)
{
    if (!(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    // QUrl::toLocalFile would decode the bytes as UTF-8 and lose the others.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return fileNameFromBytes(path);
}

}  // namespace quarnel
