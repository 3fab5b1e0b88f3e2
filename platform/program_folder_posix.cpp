#include "platform/program_folder.h"

#include "paths/file_name_bytes.h"

#include <QByteArray>

#include <unistd.h>

namespace quarnel {

QString ownProgramFolder()
{
    // The kernel's link to the file being run, already free of symbolic links; readlink does not
    // say when it cut the name short, so the buffer grows until the name fits with room to spare.
    QByteArray path(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
        if (length < 0)
            return {};
        if (length < path.size()) {
            path.truncate(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    return fileNameFromBytes(slash == 0 ? QByteArray("/") : path.left(slash));
}

}  // namespace quarnel
