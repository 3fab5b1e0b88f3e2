#include "app/app_identity.h"
#include "app/main_window.h"
#include "platform/display_defaults.h"
#include "platform/program_arguments.h"
#include "platform/qt_platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    quarnel::setDisplayDefaults();
    QApplication app(argc, argv);
    QApplication::setApplicationName(quarnel::applicationTitle());
    QApplication::setApplicationVersion(quarnel::applicationVersion());
    QGuiApplication::setDesktopFileName(quarnel::applicationId());
    QApplication::setWindowIcon(quarnel::applicationIcon());

    quarnel::QtPlatformServices services;
    quarnel::MainWindow window(services, quarnel::programArguments(argc, argv));
    services.setWindow(&window);
    window.show();
    return QApplication::exec();
}
