// What a drop onto the window offers as an input file.
#pragma once

#include <QString>

#include <optional>

class QDropEvent;
class QMimeData;
class QUrl;

namespace quarnel {

// The path of the dropped file when the drop holds exactly one local file (a file: URL naming this
// machine), kept byte for byte (see file_name_bytes.h); nothing for several files, a remote URL
// or plain text.
std::optional<QString> singleDroppedFile(const QMimeData* data);

// The path a file: URL names on this machine, as this system writes it; nothing for another
// machine's file (on Windows, a network share is a path like any other). One source per system.
std::optional<QString> localPathOfFileUrl(const QUrl& url);

// Answers a drag entering or moving over a widget: accepted when it holds a single file, ignored
// (so it is not offered to the widget's own text drop) otherwise.
void answerDrag(QDropEvent* event);

}  // namespace quarnel
