// Skin state, the executable check, loading a skin folder and the start-up skin step.
#include "skins/skin_loader.h"

#include "paths/byte_paths.h"
#include "operations/path_parts.h"
#include "operations/tools.h"
#include "skins/config_file.h"
#include "skins/eight_bit_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quarnel {

namespace {

// Only the first two lines matter; reading a bounded head keeps a huge or endless skin.txt harmless.
constexpr qint64 kSkinTextReadLimit = 64 * 1024;

// Reads the head of skin.txt. Only a regular file is opened: a FIFO would block the window.
bool readSkinText(const QString& path, QByteArray& head)
{
    QFile file;
    if (!openRegularFile(path, file))
        return false;
    head = file.read(kSkinTextReadLimit);
    return file.error() == QFileDevice::NoError;
}

}  // namespace

SkinText parseSkinText(const QByteArray& content)
{
    QByteArray lines[2];
    qsizetype start = 0;
    for (int line = 0; line < 2 && start <= content.size(); ++line) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        lines[line] = content.mid(start, end - start);
        if (end >= content.size())
            break;
        start = end + 1;
        if (content[end] == '\r' && start < content.size() && content[start] == '\n')
            ++start;
    }
    // Display texts, read as UTF-8 on every system (the system's 8-bit code page would make the
    // same skin read differently from one machine to the next), older Windows skins aside.
    return {eightBitText(lines[0]), eightBitText(lines[1])};
}

QString skinNameLabel(const QString& name)
{
    return QStringLiteral("[skin: ") + name + QLatin1Char(']');
}

QString unsavedSkinLabel(const QString& name)
{
    return QStringLiteral("[skin: ") + name + QStringLiteral(", not saved]");
}

QString skinNotLoadableLabel()
{
    return QStringLiteral("[skin not loadable]");
}

QString embeddedSkinLabel()
{
    return QStringLiteral("[embedded skin loaded]");
}

QString findExecutable(const QString& executableFileName, const PlatformProfile& profile)
{
    if (executableFileName.isEmpty())
        return {};
    const QFileInfo entry(executableFileName);
    if (!entry.exists() && !entry.isSymLink())
        return {};
    QString result = QDir::toNativeSeparators(currentFolder());
    if (result.isEmpty() || !profile.trailingSeparators.contains(result.back()))
        result += profile.appendedSeparator;
    return result + executableFileName;
}

bool loadSkin(const QString& path, SkinState& state, SkinPictures& pictures,
               const PlatformProfile& profile)
{
    const QString directory = folderPart(path, profile);

    QByteArray head;
    if (!readSkinText(directory + QStringLiteral("skin.txt"), head)) {
        state = {};
        return false;
    }
    const SkinText text = parseSkinText(head);

    // The background is the first picture replaced, so failing here leaves every picture as it was.
    if (!pictures.loadBackground(directory + QStringLiteral("skin.png"))) {
        state = {};
        return false;
    }
    state = {directory, text.name, text.note};

    // A missing button picture is not a failed skin: the buttons from it on keep their pictures.
    for (int number = 1; number <= int(kTools.size()); ++number) {  // a button a tool, from 1
        if (!pictures.loadButton(number, directory + buttonPictureName(number, ButtonLook::Default)))
            break;
    }
    return true;
}

QString startupSkinStep(SkinState& state, SkinPictures& pictures,
                        const QString& executableFileName, const PlatformProfile& profile)
{
    if (findExecutable(executableFileName, profile).isEmpty())
        return skinNotLoadableLabel();
    const QString configured = loadConfig();
    if (loadSkin(configured, state, pictures, profile))
        return skinNameLabel(state.name);
    return embeddedSkinLabel();
}

}  // namespace quarnel
