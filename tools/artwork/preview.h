// Previews for judging the artwork: the background with its buttons in place
// and stand-ins for the window's fields, labels and the Split panel.
#pragma once

#include "skins.h"

#include <QImage>

namespace artwork {

// Buttons 1 and 4 default, 2 hovered, 3 pressed.
QImage windowPreview(const SkinArt& art);

} // namespace artwork
