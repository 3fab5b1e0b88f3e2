/*
 * Names, encodes and saves the pictures of the built-in skin and of the sample skins. File names
 * follow the current pixel ratio, and the button pictures are cut from the skin's background and
 * painted on the spot. Anything that cannot be written ends in a std::runtime_error naming the
 * path or the picture size.
 */
#include "writer.h"

#include "canvas.h"
#include "layout.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace artwork {

namespace {

// Turns the zero-based index into the tool table's button number, which starts at 1. The lookup's
// result is dereferenced directly, so the index must be from 0 to kButtonCount - 1.
const quarnel::ToolFace& faceOfButton(int index)
{
    return quarnel::toolFace(*quarnel::toolOfButton(index + 1));
}

// The built-in pictures at a ratio of 1, background first, then the buttons top to bottom.
QStringList builtinFiles()
{
    QStringList files{QStringLiteral("background.png")};
    for (int i = 0; i < layout::kButtonCount; ++i)
        files << QLatin1String(faceOfButton(i).pictureName) + QStringLiteral(".png");
    // Entry 0 is the background, so button i is at i + 1; writeBuiltin relies on this order.
    return files;
}

// "name.png" at 1x, "name@2x.png" at 2x.
QString atRatio(const QString& name)
{
    return pixelRatio() == 1 ? name : name.chopped(4) + QStringLiteral("@%1x.png").arg(pixelRatio());
}

void makeDir(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create folder " + dir.toStdString());
}

} // namespace

QImage buttonPicture(const SkinArt& art, int index, ButtonLook look)
{
    // Button pictures are saved without alpha, so each carries the piece of background it will
    // cover.
    const QImage backdrop = cropped(art.background, QRect(layout::buttonPos(index), layout::kButton));
    return paintButton(backdrop, QString::fromUtf8(faceOfButton(index).word), art.paint(look));
}

void savePng(const QImage& image, const QString& path)
{
    // RGB888 is written as PNG colour type 2: 8 bits a channel, no alpha.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. Without a commit, QSaveFile drops
    // its temporary file and an existing picture at that path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !rgb.save(&file, "PNG") || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

QByteArray rgbaPng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGBA8888).save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode a " + std::to_string(image.width()) + " px PNG");
    return png;
}

void saveFile(const QByteArray& data, const QString& path)
{
    QSaveFile file(path);
    // A short write counts as a failure too, so a truncated file is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

// The names come from the current pixel ratio, not from the image, so the art must have been drawn
// at the ratio now set.
void writeBuiltin(const SkinArt& art, const QString& dir)
{
    makeDir(dir);
    const QStringList files = builtinFiles();
    savePng(art.background, dir + u'/' + atRatio(files[0]));
    for (int i = 0; i < layout::kButtonCount; ++i)
        savePng(buttonPicture(art, i, ButtonLook::Default), dir + u'/' + atRatio(files[i + 1]));
}

void writeBuiltinResources(const QString& qrcPath)
{
    QString text = QStringLiteral("<!-- Written by tools/make-artwork from the tool table (operations/tools.cpp). -->\n"
                                  "<RCC>\n  <qresource prefix=\"/pictures\">\n");
    for (const QString& suffix : {QString(), QStringLiteral("@2x")}) {
        for (const QString& file : builtinFiles()) {
            const QString name = file.chopped(4) + suffix + QStringLiteral(".png");
            // The single argument fills both places. Paths in a .qrc are relative to it, so the
            // pictures must lie in a folder named "pictures" beside it.
            text += QStringLiteral("    <file alias=\"%1\">pictures/%1</file>\n").arg(name);
        }
    }
    text += QStringLiteral("  </qresource>\n</RCC>\n");
    saveFile(text.toUtf8(), qrcPath);
}

// The text file does not depend on the ratio and is written only in the pass at 1. Name and note
// must fit Latin-1, since other characters would be lost in the conversion.
void writeSkin(const SkinArt& art, const QString& skinsDir)
{
    const QString dir = skinsDir + u'/' + art.folder;
    makeDir(dir);
    // skin.txt is 8-bit text with CR LF line ends.
    if (pixelRatio() == 1)
        saveFile((art.name + QStringLiteral("\r\n") + art.note + QStringLiteral("\r\n")).toLatin1(),
                 dir + QStringLiteral("/skin.txt"));
    savePng(art.background, dir + u'/' + atRatio(QStringLiteral("skin.png")));
    // Unlike the built-in skin, which stores only the Default look, a sample skin gets one file
    // for each button and look.
    for (int i = 0; i < layout::kButtonCount; ++i)
        for (const quarnel::ButtonLookRow& row : quarnel::kButtonLooks)
            savePng(buttonPicture(art, i, row.look),
                    dir + u'/' + atRatio(quarnel::buttonPictureName(i + 1, row.look)));
}

} // namespace artwork
