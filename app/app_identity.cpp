#include "app/app_identity.h"

#ifndef QUARNEL_APP_ID
#error "QUARNEL_APP_ID comes from the top-level CMakeLists.txt"
#endif

namespace quarnel {

QString applicationId()
{
    return QStringLiteral(QUARNEL_APP_ID);
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/quarnelbox-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace quarnel
