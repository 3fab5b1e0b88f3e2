#include "platform/dialog_path.h"

#include "paths/file_name_bytes.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace quarnel {

namespace {

// The one entry of `folder` whose name the dialog shows as `shown`; empty when none or several.
QByteArray matchingEntry(const QByteArray& folder, const QString& shown)
{
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (dir == nullptr)
        return {};
    QByteArray match;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown) {
            match = name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? match : QByteArray();
}

}  // namespace

QString pathPickedInDialog(const QString& dialogPath)
{
    if (!dialogPath.startsWith(QLatin1Char('/')))
        return dialogPath.isEmpty() ? QString() : fileNameFromBytes(QFile::encodeName(dialogPath));
    QByteArray path;  // built without its leading "/" on the root
    for (const QString& component : dialogPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray name = QFile::encodeName(component);
        struct stat st {};
        // A name holding U+FFFD may stand for other bytes, even when an entry spelled with a real
        // U+FFFD exists as well: only a match against every entry settles it.
        if (component.contains(QChar::ReplacementCharacter)
            || ::lstat((path + '/' + name).constData(), &st) != 0) {
            name = matchingEntry(path, component);
            if (name.isEmpty())
                return {};
        }
        path += '/' + name;
    }
    if (path.isEmpty())
        path = "/";
    if (dialogPath.endsWith(QLatin1Char('/')) && !path.endsWith('/'))
        path += '/';
    return fileNameFromBytes(path);
}

}  // namespace quarnel
