#include "widgets/dropped_file.h"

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
    return localPathOfFileUrl(url);
}

void answerDrag(QDropEvent* event)
{
    if (singleDroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace quarnel
