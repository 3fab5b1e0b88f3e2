// Who the program is: its title, its version line, its reverse-domain id (the desktop entry's
// name) and its icon.
#pragma once

#include <QIcon>
#include <QString>

namespace quarnel {

// "Quarnelbox": the window's title and the title of its message boxes.
QString applicationTitle();
// The version of project() in the top-level CMakeLists.txt.
QString applicationVersion();
QString applicationId();
// The emblem at every installed size, built into the program so the window has it uninstalled too.
QIcon applicationIcon();

// What "About:" shows: "Quarnelbox <version>; [Skin: <note>]", the note exactly as read from
// skin.txt.
QString aboutText(const QString& skinNote);

}  // namespace quarnel
