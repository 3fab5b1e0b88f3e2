#include "platform/dialog_path.h"

#include <QDir>

namespace quarnel {

QString pathPickedInDialog(const QString& dialogPath)
{
    // Windows names are UTF-16 already: nothing was lost. Qt's dialogs answer with "/"; the
    // fields show a path as Windows writes it.
    return QDir::toNativeSeparators(dialogPath);
}

}  // namespace quarnel
