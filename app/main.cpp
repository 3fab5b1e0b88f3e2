#include "app/app_identity.h"
#include "app/arguments.h"
#include "app/tform1.h"
#include "platform/qt_platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // DirectWrite draws the text: with Qt 6.4's default GDI font engine, line edits stay blank
    // under wine. A platform the user names (QT_QPA_PLATFORM, -platform) still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
#endif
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
