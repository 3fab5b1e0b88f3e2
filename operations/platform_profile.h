// The texts that differ between Windows and POSIX, kept as data so both can be tested anywhere.
#pragma once

#include <QString>

namespace quarnel {

struct PlatformProfile {
    QString executableFileName;   // what the executable check looks for in the current directory
    QString checksumTool;         // relative tool paths, as put on command lines
    QString compareTool;
    QString splitJoinTool;
    QString pathSeparators;       // characters that end a folder part
    QString trailingSeparators;   // an output folder ending in one of these needs no separator appended
    QChar appendedSeparator;      // appended to an output folder that lacks one
    bool backslashesOnCommandLines = false;  // every "/" becomes "\" on command lines
};

const PlatformProfile& windowsProfile();
const PlatformProfile& posixProfile();
// The profile of the platform this program was built for.
const PlatformProfile& nativeProfile();

}  // namespace quarnel
