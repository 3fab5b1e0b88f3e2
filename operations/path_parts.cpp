/*
 * Splits a path after its last separator and finds the extension in the file name alone, so a dot
 * in a folder name does not count. Where / separates, a.d/b.tar.gz gives a.d/, b.tar.gz and .gz.
 */
#include "operations/path_parts.h"

namespace quarnel {

namespace {

// Index of the last separator of the profile, or -1.
qsizetype lastSeparator(const QString& path, const PlatformProfile& profile)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (profile.pathSeparators.contains(path.at(i)))
            return i;
    }
    return -1;
}

}  // namespace

QString folderPart(const QString& path, const PlatformProfile& profile)
{
    // Without a separator, -1 + 1 = 0 leaves the folder empty.
    return path.left(lastSeparator(path, profile) + 1);
}

QString fileNamePart(const QString& path, const PlatformProfile& profile)
{
    return path.mid(lastSeparator(path, profile) + 1);
}

QString extensionPart(const QString& path, const PlatformProfile& profile)
{
    const QString name = fileNamePart(path, profile);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace quarnel
