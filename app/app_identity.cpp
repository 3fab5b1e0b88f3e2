#include "app/app_identity.h"

#include <QImageReader>
#include <QPixmap>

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
    // Read by Qt's own PNG reader only: QIcon::addFile and QPixmap ask every image format plugin
    // whether it knows the file, which loads them all (and the SVG and JPEG libraries behind them)
    // at each start, a third of the window's start-up time.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/icon/quarnelbox-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace quarnel
