#include "app/tform1.h"
#include "operations/file_name_bytes.h"
#include "platform/qt_platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnelbox"));

    // The arguments left after Qt took its own options, decoded losslessly from the raw bytes
    // (QApplication::arguments() would alter a file name that is not UTF-8).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << quarnel::fileNameFromBytes(QByteArray(argv[i]));

    quarnel::QtPlatformServices services;
    quarnel::TForm1 form(services, arguments);
    services.setWindow(&form);
    form.show();
    return QApplication::exec();
}
