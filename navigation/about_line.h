#pragma once

#include <QString>

namespace quarnel {

// "Quarnelbox 1.01; [Skin: <note>]", the note exactly as read from skin.txt.
QString aboutText(const QString& skinNote);

}  // namespace quarnel
