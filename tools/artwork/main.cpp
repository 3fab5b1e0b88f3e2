// quarnel_artwork: draws the built-in pictures and the sample skins.
//
//   quarnel_artwork <pictures-dir> <skins-dir> <icons-dir> [<preview-dir>]
//
// Beside <pictures-dir> it writes <pictures-dir>.qrc, the resource list of those pictures.
//
// Every picture is checked (labels readable, name clear of the controls)
// before the first file is written, so a bad change writes nothing.
#include "canvas.h"
#include "emblem.h"
#include "preview.h"
#include "readability.h"
#include "skins.h"
#include "writer.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: quarnel_artwork <pictures-dir> <skins-dir> <icons-dir> [<preview-dir>]\n");
        return 2;
    }
    // Fonts need a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QString picturesDir = QString::fromLocal8Bit(argv[1]);
    const QString skinsDir = QString::fromLocal8Bit(argv[2]);
    const QString iconsDir = QString::fromLocal8Bit(argv[3]);
    const QString previewDir = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();

    try {
        using namespace artwork;
        loadFonts();
        checkTitleClear();
        const SkinArt builtin = builtinSkin();
        const SkinArt samples[] = {midnightSkin(), meadowSkin()};
        checkReadable(builtin.background, QStringLiteral("built-in skin"));
        for (const SkinArt& skin : samples)
            checkReadable(skin.background, skin.name);

        writeBuiltin(builtin, picturesDir);
        for (const SkinArt& skin : samples)
            writeSkin(skin, skinsDir);
        writeBuiltinResources(picturesDir + QStringLiteral(".qrc"));
        writeIcons(iconsDir);
        // The same pictures for high-density screens, drawn again at twice the pixels.
        setPixelRatio(2);
        writeBuiltin(builtinSkin(), picturesDir);
        for (const SkinArt& skin : {midnightSkin(), meadowSkin()})
            writeSkin(skin, skinsDir);
        setPixelRatio(1);

        if (!previewDir.isEmpty()) {
            QDir().mkpath(previewDir);
            savePng(windowPreview(builtin), previewDir + QStringLiteral("/builtin.png"));
            for (const SkinArt& skin : samples)
                savePng(windowPreview(skin), previewDir + u'/' + skin.folder + QStringLiteral(".png"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarnel_artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
