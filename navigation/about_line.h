#pragma once

#include <QString>

namespace quarnel {

// "Quarnelbox <version>; [Skin: <note>]" (the version of project() in CMakeLists.txt, 1.01), the
// note exactly as read from skin.txt.
QString aboutText(const QString& skinNote);

}  // namespace quarnel
