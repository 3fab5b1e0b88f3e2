#include "operations/platform_profile.h"

namespace quarnel {

const PlatformProfile& windowsProfile()
{
    static const PlatformProfile profile{
        .executableFileName = QStringLiteral("Quarnelbox.exe"),
        .checksumTool = QStringLiteral("console\\sumtally.exe"),
        .compareTool = QStringLiteral("console\\twinscan.exe"),
        .splitJoinTool = QStringLiteral("console\\pieceout.exe"),
        .pathSeparators = QStringLiteral("\\/:"),
        .trailingSeparators = QStringLiteral("\\/"),
        .appendedSeparator = QLatin1Char('\\'),
        .backslashesOnCommandLines = true,
    };
    return profile;
}

const PlatformProfile& posixProfile()
{
    // ":" and "\" are ordinary characters of a POSIX file name, and turning "/" into "\" would
    // corrupt every path, so there is no normalisation.
    static const PlatformProfile profile{
        .executableFileName = QStringLiteral("quarnelbox"),
        .checksumTool = QStringLiteral("console/sumtally"),
        .compareTool = QStringLiteral("console/twinscan"),
        .splitJoinTool = QStringLiteral("console/pieceout"),
        .pathSeparators = QStringLiteral("/"),
        .trailingSeparators = QStringLiteral("/"),
        .appendedSeparator = QLatin1Char('/'),
        .backslashesOnCommandLines = false,
    };
    return profile;
}

const PlatformProfile& nativeProfile()
{
#ifdef Q_OS_WIN
    return windowsProfile();
#else
    return posixProfile();
#endif
}

}  // namespace quarnel
