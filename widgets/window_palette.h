// The colours of a window drawn over pictures of its own: its pictures and the panels on them were
// drawn for dark text on light controls, so the window keeps that palette whatever the desktop's
// theme (a dark theme's light text on a light picture cannot be read). Boxes and dialogs, windows of
// their own, keep the desktop's.
#pragma once

#include <QPalette>

namespace quarnel {

// A light palette with every role set, so that nothing of the desktop's shows through, and the
// roles that `explicitRoles` sets itself (the window's own background colour, say) on top.
QPalette lightWindowPalette(const QPalette& explicitRoles);

}  // namespace quarnel
