// Choosing another skin while the program runs (the skin_label click).
#include "skins/skin_selection.h"

#include "skins/config_file.h"

namespace quarnel {

QString cannotSkinFromHereMessage()
{
    return QStringLiteral(
        "Sorry, can't skin the application from this path or if the application is called in "
        "that way. Try opening the executable from his own path or, in some Unix environments, "
        "to place it in the user's home.");
}

QString skinNotUpdatedMessage()
{
    return QStringLiteral("Skin not updated");
}

QString skinNotLoadableMessage()
{
    return QStringLiteral("Skin not loadable");
}

QString cannotSaveConfigMessage()
{
    return QStringLiteral(
        "Cannot save configuration file, check if the path is writeable and with some free space");
}

void selectSkin(SkinState& state, SkinPictures& pictures, SkinSelectionUi& ui,
                const QString& executableFileName, const PlatformProfile& profile)
{
    // The configuration file is written by bare name, so only the program's own folder will do.
    if (findExecutable(executableFileName, profile).isEmpty()) {
        ui.showMessage(cannotSkinFromHereMessage());
        return;
    }

    const QString chosen = ui.runOpenDialog();
    if (chosen.isEmpty()) {
        ui.showMessage(skinNotUpdatedMessage());
        return;
    }
    if (!loadSkin(chosen, state, pictures, profile)) {
        ui.showMessage(skinNotLoadableMessage());
        ui.setSkinLabel(embeddedSkinLabel());
        return;
    }
    // The label names the new skin only once it is remembered for the next start.
    if (saveConfig(chosen))
        ui.setSkinLabel(skinNameLabel(state.name));
    else
        ui.showMessage(cannotSaveConfigMessage());
}

}  // namespace quarnel
