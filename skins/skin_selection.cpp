// Choosing another skin while the program runs (the skin_label click).
#include "skins/skin_selection.h"

#include "skins/config_file.h"

#include <QDir>
#include <QFileInfo>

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

QString cannotSaveConfigMessage(const QString& file)
{
    return QStringLiteral(
               "Cannot save configuration file %1, check if the path is writeable and with some free space")
        .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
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
    // The skin is in use either way; the label says whether the next start remembers it.
    if (saveConfig(chosen)) {
        ui.setSkinLabel(skinNameLabel(state.name));
    } else {
        ui.setSkinLabel(unsavedSkinLabel(state.name));
        ui.showMessage(cannotSaveConfigMessage(QString::fromLatin1(kConfigFileName)));
    }
}

}  // namespace quarnel
