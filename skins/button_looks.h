// The looks of a picture button, each a picture of the skin folder: "btn_<number>_<name>.png".
// The window shows them as the pointer and the clicks go; the artwork generator draws one of
// each. A new look is one more row here.
#pragma once

#include <QString>

#include <array>

namespace quarnel {

enum class ButtonLook { Default, Enter, Click };

struct ButtonLookRow {
    ButtonLook look;
    const char* name;  // in the picture's file name
};

inline constexpr std::array<ButtonLookRow, 3> kButtonLooks{{
    {ButtonLook::Default, "default"},  // at rest, and after the pointer leaves
    {ButtonLook::Enter, "enter"},      // the pointer is over the button
    {ButtonLook::Click, "click"},      // the button was clicked
}};

constexpr const char* buttonLookName(ButtonLook look)
{
    for (const ButtonLookRow& row : kButtonLooks) {
        if (row.look == look)
            return row.name;
    }
    return "";
}

// "btn_<number>_<look>.png", the file of a button's look in a skin folder.
inline QString buttonPictureName(int number, ButtonLook look)
{
    return QStringLiteral("btn_%1_%2.png").arg(number).arg(QLatin1String(buttonLookName(look)));
}

}  // namespace quarnel
