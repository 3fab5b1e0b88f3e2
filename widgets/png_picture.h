// Reading a picture file the way picture controls do: PNG only, decided by the format the file
// must have, with a bound on the size so a hostile header cannot make us allocate gigabytes.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quarnel {

// Largest picture side we accept; skins are window-sized, so this leaves ample room.
inline constexpr int kMaxPictureSide = 8192;

// The decoded picture, or nothing when the file is missing, not an ordinary file, unreadable, not a PNG, truncated or
// larger than kMaxPictureSide in either direction.
std::optional<QImage> readPngPicture(const QString& path);

}  // namespace quarnel
