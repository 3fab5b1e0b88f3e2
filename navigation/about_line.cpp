#include "navigation/about_line.h"

namespace quarnel {

QString aboutText(const QString& skinNote)
{
    return QStringLiteral("Quarnelbox 1.01; [Skin: ") + skinNote + QLatin1Char(']');
}

}  // namespace quarnel
