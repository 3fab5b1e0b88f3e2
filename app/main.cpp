#include "app/app_identity.h"
#include "app/tform1.h"
#include "platform/qt_platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnelbox"));
    QGuiApplication::setDesktopFileName(quarnel::applicationId());
    QApplication::setWindowIcon(quarnel::applicationIcon());

    quarnel::QtPlatformServices services;
    quarnel::TForm1 form(services, QApplication::arguments().mid(1));
    services.setWindow(&form);
    form.show();
    return QApplication::exec();
}
