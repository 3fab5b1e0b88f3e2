// Windows: names are UTF-16 already, which Qt's own file classes pass on whole.
#include "paths/byte_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quarnel {

bool openRegularFile(const QString& path, QFile& file)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString currentFolder()
{
    return QDir::currentPath();
}

}  // namespace quarnel
