// The three sets of artwork: the built-in skin and the two sample skins.
#pragma once

#include "button.h"

#include <QImage>
#include <QString>

namespace artwork {

enum ButtonState { Default = 0, Enter = 1, Click = 2 };

struct SkinArt {
    QString folder;             // folder name under data/skins; empty for the built-in skin
    QString name;               // skin.txt line 1
    QString note;               // skin.txt line 2
    QImage background;          // 500 x 360
    ButtonLook looks[3];        // indexed by ButtonState
};

SkinArt builtinSkin();
SkinArt midnightSkin();
SkinArt meadowSkin();

} // namespace artwork
