// The one-line configuration file that remembers the chosen skin.
#include "skins/config_file.h"

#include "paths/file_name_bytes.h"
#include "skins/eight_bit_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quarnel {

namespace {

// No real path comes near this; a longer line 1 is treated as unreadable rather than cut, since a
// cut path would name a different folder.
constexpr qint64 kMaxConfigLineBytes = 1 << 20;

}  // namespace

QByteArray firstLine(const QByteArray& content)
{
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' || content[i] == '\n')
            return content.left(i);
    }
    return content;
}

QString loadConfig()
{
    const QString name = QString::fromLatin1(kConfigFileName);
    QFile file(name);
    // Only a missing entry is created; NewOnly (O_EXCL) also refuses to follow a dangling link.
    if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink()) {
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
        return {};
    }
    // A FIFO or device in its place would block or never end; leave such an entry alone.
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(kMaxConfigLineBytes + 1);
    const QByteArray line = firstLine(head);
    if (line.size() > kMaxConfigLineBytes)
        return {};
    return eightBitPath(line);
}

bool saveConfig(const QString& path)
{
    const QByteArray bytes = fileNameToBytes(path);
    // A line end inside the path would make the next start read a different path; a name that
    // the 8-bit form cannot carry would come back altered.
    if (bytes.contains('\r') || bytes.contains('\n') || eightBitPath(bytes) != path)
        return false;
    // A file its owner made read-only stays as it is, also for a user whom the system would let
    // write it; a file replaced keeps the permissions its owner gave it.
    const QString name = QString::fromLatin1(kConfigFileName);
    const QFileInfo existing(name);
    const bool replacing = existing.exists();
    const QFileDevice::Permissions permissions = existing.permissions();
    if (replacing && (!permissions.testFlag(QFileDevice::WriteOwner) || !existing.isWritable()))
        return false;
    // Written beside the old file and renamed over it, so a failed save keeps the old line.
    QSaveFile file(name);
    // Unbuffered, so a short write (file size limit, full disk) shows in write()'s result: a
    // buffered QSaveFile commits the truncated file and reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray line = bytes + "\r\n";
    if (file.write(line) != line.size() || (replacing && !file.setPermissions(permissions)))
        file.cancelWriting();
    return file.commit();  // false, with the temporary file removed, after any failure
}

}  // namespace quarnel
