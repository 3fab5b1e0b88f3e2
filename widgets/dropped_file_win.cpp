// Windows: names are UTF-16, which the URL's UTF-8 holds whole. "file:///C:/x" is C:\x, and a host
// names a share of the network (\\server\share\x), an ordinary path on Windows.
#include "widgets/dropped_file.h"

#include <QDir>
#include <QUrl>

namespace quarnel {

std::optional<QString> localPathOfFileUrl(const QUrl& url)
{
    QUrl onThisMachine = url;
    if (url.host() == QLatin1String("localhost"))
        onThisMachine.setHost(QString());
    const QString local = onThisMachine.toLocalFile();
    if (local.isEmpty() || local.contains(QChar(0)))
        return std::nullopt;
    return QDir::toNativeSeparators(local);
}

}  // namespace quarnel
