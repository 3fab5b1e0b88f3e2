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
#include <optional>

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

// Before Qt: --help and --version need no display, and without one nothing can show the window.
// The exit status then; nothing when the window is to be tried.
std::optional<int> answerBeforeQt(int argc, char* argv[])
{
    using quarnel::StartRequest;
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
    return std::nullopt;
}

void nameApplication()
{
    QApplication::setApplicationName(quarnel::applicationTitle());
    QApplication::setApplicationVersion(quarnel::applicationVersion());
    QGuiApplication::setDesktopFileName(quarnel::applicationId());
}

// The words without Qt's own options: a refused option or a launcher's error end the program
// (the exit status); nothing when the window opens.
std::optional<int> answerWithoutWindow(const quarnel::StartRequest& request)
{
    using quarnel::StartRequest;
    if (request.action == StartRequest::Action::RefuseOption)
        return refuse(request);
    if (request.action == StartRequest::Action::ShowLauncherError) {
        quarnel::makeMessageBox(QMessageBox::Critical, quarnel::applicationTitle(), request.message,
                                QMessageBox::Ok, nullptr)
            ->exec();
        return 1;
    }
    return std::nullopt;
}

// On Windows the program enters its own folder, with the files given made absolute first; returns
// the files as the window takes them.
QStringList enterProgramFolder(QStringList files)
{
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
    return files;
}

// The window on the system's services, until it closes.
int runWindow(const QStringList& files)
{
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

}  // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = answerBeforeQt(argc, argv))
        return *status;

    quarnel::setDisplayDefaults();
    qtMessageHandler = qInstallMessageHandler(reportUnusableDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtMessageHandler);
    nameApplication();

    // Now without Qt's own options.
    const quarnel::StartRequest request = quarnel::readStartArguments(quarnel::programArguments(argc, argv));
    if (const std::optional<int> status = answerWithoutWindow(request))
        return *status;
    return runWindow(enterProgramFolder(request.files));
}
