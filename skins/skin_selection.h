// Choosing another skin while the program runs (the skin_label click).
#pragma once

#include "skins/skin_loader.h"

namespace quarnel {

// What skin selection needs from the window.
class SkinSelectionUi {
public:
    virtual ~SkinSelectionUi() = default;
    virtual void showMessage(const QString& text) = 0;
    // Shows OpenDialog1 and returns its FileName afterwards: the chosen path, empty when cancelled.
    virtual QString runOpenDialog() = 0;
    virtual void setSkinLabel(const QString& text) = 0;
};

QString cannotSkinFromHereMessage();
QString skinNotUpdatedMessage();     // "Skin not updated"
QString skinNotLoadableMessage();    // "Skin not loadable"
// Names the configuration file as the system knows it (`file` relative to the current folder).
QString cannotSaveConfigMessage(const QString& file);

void selectSkin(SkinState& state, SkinPictures& pictures, SkinSelectionUi& ui,
                const QString& executableFileName, const PlatformProfile& profile);

}  // namespace quarnel
