// Writes the pictures: 8-bit RGB PNG files without alpha, each file replaced
// only once it has been written completely.
#pragma once

#include "skins.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace artwork {

// Picture of button `index` (0 is button number 1, the top) in the given look, with the word its
// tool's row gives.
QImage buttonPicture(const SkinArt& art, int index, ButtonLook look);

void savePng(const QImage& image, const QString& path);
// The picture as a PNG file that keeps the alpha channel (colour type 6), for icons.
QByteArray rgbaPng(const QImage& image);
void saveFile(const QByteArray& data, const QString& path);

// background.png and a picture a tool, named by the tool's row (btn_split.png ...); at a pixel
// ratio of 2 (see canvas.h) background@2x.png and so on.
void writeBuiltin(const SkinArt& art, const QString& dir);
// The resource list that builds those pictures into the program, at both ratios.
void writeBuiltinResources(const QString& qrcPath);
// <skinsDir>/<folder>/skin.txt, skin.png, and btn_N_<look>.png for every look; at a pixel ratio
// of 2 the pictures' "@2x" files
void writeSkin(const SkinArt& art, const QString& skinsDir);

} // namespace artwork
