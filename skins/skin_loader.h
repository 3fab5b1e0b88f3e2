// Skin state, the executable check, loading a skin folder and the start-up skin step.
#pragma once

#include "operations/platform_profile.h"
#include "skins/button_looks.h"

#include <QByteArray>
#include <QString>

namespace quarnel {

struct SkinState {
    QString directory;  // folder part of the configured or chosen path, or empty
    QString name;       // line 1 of skin.txt
    QString note;       // line 2 of skin.txt
    friend bool operator==(const SkinState&, const SkinState&) = default;
};

// The window's picture controls (the background, a button a tool) as the skin code sees them.
// Each load returns false and keeps the old picture when the file is missing or not a loadable PNG.
class SkinPictures {
public:
    virtual ~SkinPictures() = default;
    virtual bool loadBackground(const QString& path) = 0;
    // number: from 1, the picture button of toolOfButton(number).
    virtual bool loadButton(int number, const QString& path) = 0;
};

// Skin name and note from the bytes of skin.txt: lines end at CR, LF or CR LF; missing lines
// read as empty text.
struct SkinText {
    QString name;
    QString note;
};
SkinText parseSkinText(const QByteArray& content);

// "[skin: <name>]" and the two fixed label texts.
QString skinNameLabel(const QString& name);
// "[skin: <name>, not saved]": the skin in use, which the next start will not remember.
QString unsavedSkinLabel(const QString& name);
QString skinNotLoadableLabel();   // "[skin not loadable]"
QString embeddedSkinLabel();      // "[embedded skin loaded]"

// The executable check: the current directory, a separator and the executable file name when an
// entry of that name exists in the current directory; otherwise empty text.
QString findExecutable(const QString& executableFileName, const PlatformProfile& profile);

// Applies the skin whose folder holds `path`. On failure of skin.txt or skin.png the state is
// emptied, no picture has changed, and false is returned.
bool loadSkin(const QString& path, SkinState& state, SkinPictures& pictures,
               const PlatformProfile& profile);

// The start-up step: executable check, configuration file, load. Returns the skin_label text.
QString startupSkinStep(SkinState& state, SkinPictures& pictures,
                        const QString& executableFileName, const PlatformProfile& profile);

}  // namespace quarnel
