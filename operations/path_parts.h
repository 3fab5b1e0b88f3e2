// Folder, file name and extension parts of a path, split at the profile's separators.
#pragma once

#include "operations/platform_profile.h"

namespace quarnel {

// Text up to and including the last separator; empty when there is none.
QString folderPart(const QString& path, const PlatformProfile& profile);
// Text after the last separator; the whole text when there is none.
QString fileNamePart(const QString& path, const PlatformProfile& profile);
// Text from the last "." of the file name part; empty when the file name has no ".".
QString extensionPart(const QString& path, const PlatformProfile& profile);

}  // namespace quarnel
