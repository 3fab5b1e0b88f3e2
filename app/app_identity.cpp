/*
 * Supplies the program's title, version, id and icon; the version and id are build-time macros,
 * without which compilation stops.
 */
#include "app/app_identity.h"

#ifndef QUARNEL_APP_ID
#error "QUARNEL_APP_ID comes from the top-level CMakeLists.txt"
#endif
#ifndef QUARNEL_VERSION
#error "QUARNEL_VERSION comes from project() in the top-level CMakeLists.txt"
#endif

// Stays outside namespace quarnel: Q_INIT_RESOURCE declares a function that must be found in the
// global namespace.
static void registerIcon()
{
    Q_INIT_RESOURCE(icon);
}

namespace quarnel {

QString applicationTitle()
{
    return QStringLiteral("Quarnelbox");
}

QString applicationVersion()
{
    return QStringLiteral(QUARNEL_VERSION);
}

QString applicationId()
{
    return QStringLiteral(QUARNEL_APP_ID);
}

QIcon applicationIcon()
{
    registerIcon();
    QIcon icon;
    // Size 16 names :/icon/quarnelbox-16.png, a path that resolves only once the resource is
    // registered.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/quarnelbox-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString aboutText(const QString& skinNote)
{
    return applicationTitle() + QLatin1Char(' ') + applicationVersion() + QStringLiteral("; [Skin: ")
        + skinNote + QLatin1Char(']');
}

}  // namespace quarnel
