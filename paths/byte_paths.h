// Reaching the file system with a path's exact bytes (see file_name_bytes.h): Qt's own file
// classes would encode the text again and lose the bytes that are not UTF-8.
#pragma once

#include <QString>

class QFile;

namespace quarnel {

// Opens `path` for reading into `file` when it is an existing regular file. A FIFO or a device
// is refused without blocking: reading one would hang the window or never end.
bool openRegularFile(const QString& path, QFile& file);

// Whether `path` names a folder (links followed).
bool isFolder(const QString& path);

// The current folder, or empty text when it cannot be named (removed, or no permission).
QString currentFolder();

}  // namespace quarnel
