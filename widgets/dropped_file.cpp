/*
 * Reduces a drag's or drop's URLs to at most one local path of the wanted kind, and answers drag
 * events by that result.
 */
#include "widgets/dropped_file.h"

#include "paths/byte_paths.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quarnel {

std::optional<QString> singleDroppedEntry(const QMimeData* data, DropKind kind)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return std::nullopt;
    const QUrl& url = urls.first();
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
    std::optional<QString> path = localPathOfFileUrl(url);
    // Rejects a mismatch either way: a folder offered for File gives true != false. An empty path
    // skips the test and is returned as nothing.
    if (path && isFolder(*path) != (kind == DropKind::Folder))
        return std::nullopt;
    return path;
}

void answerDrag(QDropEvent* event, DropKind kind)
{
    if (singleDroppedEntry(event->mimeData(), kind))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace quarnel
