#include "platform/dropped_file.h"

#include "operations/file_name_bytes.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quarnel {

std::optional<QString> singleDroppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return std::nullopt;
    const QUrl& url = urls.first();
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
#ifdef Q_OS_WIN
    // Windows names are UTF-16, which the URL's UTF-8 holds whole. "file:///C:/x" is C:\x, and a
    // host names a share of the network (\\server\share\x), an ordinary path on Windows.
    QUrl onThisMachine = url;
    if (url.host() == QLatin1String("localhost"))
        onThisMachine.setHost(QString());
    const QString local = onThisMachine.toLocalFile();
    if (local.isEmpty() || local.contains(QChar(0)))
        return std::nullopt;
    return QDir::toNativeSeparators(local);
#else
    if (!(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    // The URL carries the name's bytes percent-encoded; QUrl::toLocalFile would decode them as
    // UTF-8 and lose the others.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return fileNameFromBytes(path);
#endif
}

void answerDrag(QDropEvent* event)
{
    if (singleDroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace quarnel
