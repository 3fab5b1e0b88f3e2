// The texts that differ between Windows and POSIX, kept as data so both can be tested anywhere.
#pragma once

#include "common/console_tools.h"

#include <QString>

namespace quarnel {

struct PlatformProfile {
    QString executableFileName;   // what the executable check looks for in the current directory
    QString toolFolder;           // the console tools' folder, relative, as put on command lines
    QString programSuffix;        // ends the file name of a program
    QString pathSeparators;       // characters that end a folder part
    QString trailingSeparators;   // an output folder ending in one of these needs no separator appended
    QChar appendedSeparator;      // appended to an output folder that lacks one
    bool backslashesOnCommandLines = false;  // every "/" becomes "\" on command lines
    // Configuration and skin texts that are not UTF-8 were written in the ANSI code page.
    bool legacyTextsInAnsiCodePage = false;
};

const PlatformProfile& windowsProfile();
const PlatformProfile& posixProfile();
// The profile of the platform this program was built for.
const PlatformProfile& nativeProfile();

// The relative path of a console tool, as command lines name it: "console/pieceout",
// "console\pieceout.exe".
QString consoleToolPath(ConsoleTool tool, const PlatformProfile& profile);

}  // namespace quarnel
