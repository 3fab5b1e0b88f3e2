// Defaults for Qt's connection to the display, set before the application object is made.
#pragma once

namespace quarnel {

// On Windows, DirectWrite draws the text: with Qt 6.4's default GDI font engine, line edits stay
// blank under wine. Elsewhere nothing. A platform the user names (QT_QPA_PLATFORM, -platform)
// still wins. One source per system.
void setDisplayDefaults();

}  // namespace quarnel
