// The three sets of artwork: the built-in skin and the two sample skins.
#pragma once

#include "button.h"

#include "skins/button_looks.h"

#include <QImage>
#include <QString>

#include <array>

namespace artwork {

using quarnel::ButtonLook;

struct SkinArt {
    QString folder;             // folder name under data/skins; empty for the built-in skin
    QString name;               // skin.txt line 1
    QString note;               // skin.txt line 2
    QImage background;          // 500 x 360
    std::array<ButtonPaint, quarnel::kButtonLooks.size()> paints;  // one a look

    ButtonPaint& paint(ButtonLook look) { return paints[size_t(look)]; }
    const ButtonPaint& paint(ButtonLook look) const { return paints[size_t(look)]; }
};

SkinArt builtinSkin();
SkinArt midnightSkin();
SkinArt meadowSkin();

} // namespace artwork
