/*
 * Keeps one table for each platform as a function-local static, built on first use and handed out
 * by const reference, so both exist in every build. Conditional compilation only picks between
 * them in nativeProfile; consoleToolPath works purely from the profile it is given.
 */
#include "operations/platform_profile.h"

namespace quarnel {

const PlatformProfile& windowsProfile()
{
    // The colon ends a folder part but is no trailing separator, so an output folder of "D:" gets
    // the backslash and becomes "D:\".
    static const PlatformProfile profile{
        .executableFileName = QStringLiteral("Quarnelbox.exe"),
        .toolFolder = QStringLiteral("console"),
        .programSuffix = QStringLiteral(".exe"),
        .pathSeparators = QStringLiteral("\\/:"),
        .trailingSeparators = QStringLiteral("\\/"),
        .appendedSeparator = QLatin1Char('\\'),
        .backslashesOnCommandLines = true,
        .legacyTextsInAnsiCodePage = true,
    };
    return profile;
}

const PlatformProfile& posixProfile()
{
    // ":" and "\" are ordinary characters of a POSIX file name, and turning "/" into "\" would
    // corrupt every path, so there is no normalisation.
    static const PlatformProfile profile{
        .executableFileName = QStringLiteral("quarnelbox"),
        .toolFolder = QStringLiteral("console"),
        .programSuffix = QString(),
        .pathSeparators = QStringLiteral("/"),
        .trailingSeparators = QStringLiteral("/"),
        .appendedSeparator = QLatin1Char('/'),
        .backslashesOnCommandLines = false,
        .legacyTextsInAnsiCodePage = false,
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

QString consoleToolPath(ConsoleTool tool, const PlatformProfile& profile)
{
    // A view promises no terminating null, so the length goes to fromUtf8 along with the pointer.
    const std::string_view name = console_tool_name(tool);
    return profile.toolFolder + profile.appendedSeparator
        + QString::fromUtf8(name.data(), qsizetype(name.size())) + profile.programSuffix;
}

}  // namespace quarnel
