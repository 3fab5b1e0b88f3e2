#include "app/app_identity.h"
#include "app/arguments.h"
#include "app/tform1.h"
#include "platform/qt_platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnelbox"));
    QApplication::setApplicationVersion(QStringLiteral(QUARNEL_VERSION));
    QGuiApplication::setDesktopFileName(quarnel::applicationId());
    QApplication::setWindowIcon(quarnel::applicationIcon());

    quarnel::QtPlatformServices services;
    // What is left of argv once Qt has taken its own options.
    quarnel::TForm1 form(services, quarnel::commandLineArguments(argc, argv));
    services.setWindow(&form);
    form.show();
    return QApplication::exec();
}
