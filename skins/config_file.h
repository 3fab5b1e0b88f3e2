// The one-line configuration file that remembers the chosen skin.
#pragma once

#include <QByteArray>
#include <QString>

namespace quarnel {

// Always opened by this bare name, so it lives in the current directory.
inline constexpr char kConfigFileName[] = "quarnelboxconf.txt";

// Line 1 of a text: up to the first CR or LF, or the whole text; not trimmed.
QByteArray firstLine(const QByteArray& content);

// Returns the configured skin path (possibly empty). Creates an empty file when none exists;
// never fails towards the caller.
QString loadConfig();

// Replaces the file with `path` and CR LF. A failed save keeps the previous file whole.
bool saveConfig(const QString& path);

}  // namespace quarnel
