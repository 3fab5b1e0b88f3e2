// Reading a picture file the way the window's pictures do: PNG only, decided by the format the file
// must have, with a bound on the size so a hostile header cannot make us allocate gigabytes.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

namespace quarnel {

// Largest picture side we accept; skins are window-sized, so this leaves ample room.
inline constexpr int kMaxPictureSide = 8192;

// The decoded picture, or nothing when the file is missing, not an ordinary file, unreadable, not
// a PNG, truncated or larger than kMaxPictureSide in either direction. Paths starting with ":/"
// are the program's own built-in pictures.
std::optional<QImage> readPngPicture(const QString& path);

// "dir/name@2x.png" of "dir/name.png": the same picture drawn for screens of two device pixels
// per pixel.
QString doubleDensityName(const QString& path);

// The picture of `path` for a screen of `devicePixelRatio` device pixels per pixel: the file
// itself, or, above a ratio of 1, its "@2x" file when that decodes at exactly twice the size.
// Nothing when the file itself cannot be read: it is the one a skin must have. Taken from what
// readAhead read when it read this picture for this ratio.
std::optional<QPixmap> loadPicture(const QString& path, qreal devicePixelRatio);

// Starts reading the pictures, as loadPicture would, on a thread of their own: a start-up aid, so
// that the window's built-in pictures are decoded while the window is being built. Not on
// Windows, where the GUI thread decodes them.
void readAhead(const QStringList& paths, qreal devicePixelRatio);
// Drops what was read ahead and not taken (waiting for the thread to end).
void forgetReadAhead();

}  // namespace quarnel
