// POSIX: the path's exact bytes go to open() and come from getcwd().
#include "paths/byte_paths.h"

#include "paths/file_name_bytes.h"

#include <QFile>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

bool openRegularFile(const QString& path, QFile& file)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = fileNameToBytes(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // Checking the open descriptor rather than the path means the file examined is the one that
    // gets read. Non-blocking mode has then served its purpose and is cleared.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    // The QFile owns the descriptor only once this succeeds; until then it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool isFolder(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(fileNameToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString currentFolder()
{
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr)
        return {};
    const QString folder = fileNameFromBytes(QByteArray(cwd));
    std::free(cwd);
    return folder;
}

}  // namespace quarnel
