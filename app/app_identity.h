// How the desktop knows the program: its reverse-domain id (the desktop entry's name) and its icon.
#pragma once

#include <QIcon>
#include <QString>

namespace quarnel {

QString applicationId();
// The emblem at every installed size, built into the program so the window has it uninstalled too.
QIcon applicationIcon();

} // namespace quarnel
