// Starts one console tool through the real platform services, as a start button of the window
// does, on whatever display the environment names, and prints every message box the services
// would show; ends at the first message, once the file QUARNEL_PROBE_UNTIL names exists, or after
// the given seconds. Driven by real_terminals.sh.
//   launch_probe SECONDS PROGRAM_FOLDER TOOL_WORD [ARGUMENT...]
#include "platform/platform_services.h"
#include "platform/qt_platform_services.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

class PrintingServices : public quarnel::QtPlatformServices {
public:
    using QtPlatformServices::QtPlatformServices;
    void showMessage(const QString& text) override
    {
        std::printf("message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        shown = true;
    }
    bool shown = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: launch_probe SECONDS PROGRAM_FOLDER TOOL_WORD [ARGUMENT...]\n");
        return 2;
    }
    PrintingServices services(nullptr, arguments[2]);
    // The first argument is the input file, as in the window's command lines.
    const quarnel::CommandLine command{arguments.mid(3).join(QLatin1Char(' ')), arguments.mid(3),
                                       arguments.size() > 4 ? 1 : -1};
    try {
        services.startConsoleTool(command);
        std::printf("started\n");
    } catch (const quarnel::ToolNotStarted& notStarted) {
        services.showMessage(QString::fromStdString(notStarted.what()));
    } catch (const std::exception& error) {
        std::printf("error: %s\n", error.what());
    }
    std::fflush(stdout);
    QTimer::singleShot(arguments[1].toInt() * 1000, &app, &QCoreApplication::quit);
    const QString until = qEnvironmentVariable("QUARNEL_PROBE_UNTIL");
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &app, [&] {
        // A moment more after the file appears, so that the tool has written it whole.
        if (services.shown || (!until.isEmpty() && QFile::exists(until)))
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    done.start(100);
    return QApplication::exec();
}
