#include "app/app_identity.h"
#include "app/main_window.h"
#include "app/start_arguments.h"
#include "platform/console_launcher.h"
#include "platform/display_defaults.h"
#include "platform/program_arguments.h"
#include "platform/program_folder.h"
#include "platform/qt_platform_services.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler qtMessageHandler = nullptr;

// Qt ends the program with a core dump when it cannot reach a display; say so in one line.
void reportUnusableDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qtMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "quarnelbox: cannot open the window: no usable display (%s)\n",
                 qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                     ? qPrintable(QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"))
                     : qPrintable(QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY")));
    std::_Exit(1);
}

// No platform named, and none of the displays Qt would look for: nothing could show the window.
bool noDisplayToTry(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return false;
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int refuse(const quarnel::StartRequest& request)
{
    std::fprintf(stderr, "%s\n", qPrintable(request.message));
    return quarnel::kBadCommandLineStatus;
}

}  // namespace

int main(int argc, char* argv[])
{
    using quarnel::StartRequest;
    // Before Qt: --help and --version need no display.
    const StartRequest early = quarnel::readStartArguments(quarnel::programArguments(argc, argv));
    if (early.action == StartRequest::Action::ShowHelp) {
        std::fputs(qPrintable(quarnel::helpText()), stdout);
        return 0;
    }
    if (early.action == StartRequest::Action::ShowVersion) {
        std::fputs(qPrintable(quarnel::versionText()), stdout);
        return 0;
    }
    if (noDisplayToTry(argc, argv)) {
        // Qt's options cannot show anything without a display either, so every dashed word counts.
        if (early.action == StartRequest::Action::RefuseOption)
            return refuse(early);
        std::fputs("quarnelbox: cannot open the window: no display (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }

    quarnel::setDisplayDefaults();
    qtMessageHandler = qInstallMessageHandler(reportUnusableDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtMessageHandler);
    QApplication::setApplicationName(quarnel::applicationTitle());
    QApplication::setApplicationVersion(quarnel::applicationVersion());
    QGuiApplication::setDesktopFileName(quarnel::applicationId());

    // Now without Qt's own options.
    const StartRequest request = quarnel::readStartArguments(quarnel::programArguments(argc, argv));
    if (request.action == StartRequest::Action::RefuseOption)
        return refuse(request);
    if (request.action == StartRequest::Action::ShowLauncherError) {
        quarnel::makeMessageBox(QMessageBox::Critical, quarnel::applicationTitle(), request.message,
                                QMessageBox::Ok, nullptr)
            ->exec();
        return 1;
    }
    QStringList files = request.files;
#ifdef Q_OS_WIN
    // Explorer starts "Open with" and a context-menu verb in the file's folder; the program keeps
    // its configuration and finds its skins in its own folder, as when started from its shortcut.
    // Relative names are made absolute first, so they keep naming the file that was meant.
    for (QString& file : files) {
        if (!file.isEmpty())
            file = QDir::toNativeSeparators(QDir::current().absoluteFilePath(file));
    }
    const QString ownFolder = quarnel::ownProgramFolder();
    if (!ownFolder.isEmpty())
        QDir::setCurrent(ownFolder);
#endif
    quarnel::QtPlatformServices services;
    quarnel::MainWindow window(services, files, nullptr,
                               quarnel::MainWindow::PanelBuilding::AfterFirstShown);
    services.setWindow(&window);
    // Decoding the icon's eight pictures would keep the window from the screen.
    QObject::connect(&window, &quarnel::MainWindow::firstShown, &window, [] {
        QApplication::setWindowIcon(quarnel::applicationIcon());
        quarnel::removeStaleWatchFolders();  // left by a run that was killed
    });
    window.show();
    return QApplication::exec();
}
