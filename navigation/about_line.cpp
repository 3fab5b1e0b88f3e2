/*
 * Builds the about line around the skin note; the version is joined into the literal at compile
 * time.
 */
#include "navigation/about_line.h"

#ifndef QUARNEL_VERSION
#error "QUARNEL_VERSION comes from project() in the top-level CMakeLists.txt"
#endif

namespace quarnel {

QString aboutText(const QString& skinNote)
{
    return QStringLiteral("Quarnelbox " QUARNEL_VERSION "; [Skin: ") + skinNote + QLatin1Char(']');
}

}  // namespace quarnel
