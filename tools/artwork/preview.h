// Previews for judging the artwork: the background with its buttons in place
// and stand-ins for the window's fields, labels and the Split panel.
#pragma once

#include "skins.h"

#include <QImage>

namespace artwork {

// Button 2 hovered, 3 pressed, the others at rest.
QImage windowPreview(const SkinArt& art);

} // namespace artwork
