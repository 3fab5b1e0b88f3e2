// What a drop onto the window or one of its fields offers: one local file, or one local folder.
#pragma once

#include <QString>

#include <optional>

class QDropEvent;
class QMimeData;
class QUrl;

namespace quarnel {

// What a drop target takes: an existing file (as the open-file dialog picks), or a folder.
enum class DropKind { File, Folder };

// The path of the dropped entry when the drop holds exactly one local entry of that kind (a file:
// URL naming this machine), kept byte for byte (see file_name_bytes.h); nothing for several
// entries, one of the other kind, a remote URL or plain text.
std::optional<QString> singleDroppedEntry(const QMimeData* data, DropKind kind);

// The path a file: URL names on this machine, as this system writes it; nothing for another
// machine's file (on Windows, a network share is a path like any other). One source per system.
std::optional<QString> localPathOfFileUrl(const QUrl& url);

// Answers a drag entering or moving over a widget: accepted when it holds a single entry of that
// kind, ignored (so it is not offered to the widget's own text drop) otherwise.
void answerDrag(QDropEvent* event, DropKind kind);

}  // namespace quarnel
