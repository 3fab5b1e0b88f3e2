// Where the window's controls sit on the 500 x 360 background; the artwork is
// drawn around these rectangles.
#pragma once

#include "operations/tools.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace artwork::layout {

inline constexpr QSize kWindow{500, 360};
inline constexpr QSize kButton = quarnel::kToolButtonSize;

// The picture buttons, one a tool, where the window puts them; index 0 is button number 1, the top.
inline constexpr int kButtonCount = int(quarnel::kTools.size());
constexpr QPoint buttonPos(int index)
{
    return quarnel::toolButtonRect(index + 1).topLeft();
}

inline constexpr QRect kSkinLabel{128, 0, 194, 22};
inline constexpr QRect kStatusLabel{128, 24, 193, 16};
inline constexpr QRect kInputLabel{136, 40, 64, 16};
// The input field plus its 23-pixel browse button.
inline constexpr QRect kInputField{136, 56, 330 + 23, 22};
inline constexpr QRect kOutputPathLabel{136, 104, 163, 15};
inline constexpr QRect kOutputNameLabel{136, 136, 128, 13};
inline constexpr QRect kOutputFolderField{272, 104, 194 + 23, 22};
inline constexpr QRect kOutputNameField{272, 136, 218, 22};
inline constexpr QRect kToolPanel{136, 176, 354, 170};
inline constexpr QRect kAboutLabel{6, 336, 83, 24};

// The big dark area that carries the output fields and the tool panels.
inline constexpr QRect kContentArea{117, 84, 496 - 117, 356 - 84};
// The emblem box at the top left, grey bar included.
inline constexpr QRect kEmblemBox{2, 2, 121, 81};
// Room for the product name: right of the status line, above the input field.
inline constexpr QRect kTitleArea{330, 3, 166, 47};

} // namespace artwork::layout
