#include "platform/qt_platform_services.h"

#include "platform/console_launcher.h"
#include "platform/dialog_path.h"
#include "platform/terminal_watch.h"
#include "widgets/message_box.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace quarnel {

namespace {

// While a modal box or dialog is open, and once it has closed: the window it came from is activated
// again, and the control that opened it has the focus again and is announced. (A window manager
// may hand the keyboard back to the window without activating it; a screen reader then hears
// nothing more from it.)
class ReturnOfFocus {
public:
    explicit ReturnOfFocus(QWidget* window) : window_(window), opener_(QApplication::focusWidget()) {}
    ~ReturnOfFocus()
    {
        if (!window_ || !window_->isVisible())
            return;
        window_->activateWindow();
        // The system gave the keyboard back while the box still blocked the window, and Qt
        // ignored it then: Qt's own state catches up (which activates the window for a screen
        // reader and gives the focus back).
        if (QGuiApplication::focusWindow() == window_->windowHandle() && QApplication::activeWindow() != window_)
            QApplication::setActiveWindow(window_);
        QWidget* focus = opener_ && opener_->isVisible() && opener_->isEnabled() ? opener_.data() : window_->focusWidget();
        if (focus == nullptr)
            return;
        if (QApplication::focusWidget() != focus) {
            focus->setFocus(Qt::ActiveWindowFocusReason);
        } else {
            QAccessibleEvent focused(focus, QAccessible::Focus);
            QAccessible::updateAccessibility(&focused);
        }
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> opener_;
};

// Shows a modal box activated, also when it opens while another window has the keyboard (a
// terminal that failed after showing one): a screen reader reads only the active window.
int runActivated(QDialog& box)
{
    QMetaObject::invokeMethod(
        &box,
        [&box] {
            box.raise();
            box.activateWindow();
        },
        Qt::QueuedConnection);
    return box.exec();
}

}  // namespace

void QtPlatformServices::showMessage(const QString& text)
{
    const ReturnOfFocus focus(window_);
    runActivated(*makeMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, window_));
}

bool QtPlatformServices::showErrorBox(const QString& title, const QString& text)
{
    const ReturnOfFocus focus(window_);
    const std::unique_ptr<QMessageBox> box = makeMessageBox(
        QMessageBox::Critical, title, text, QMessageBox::Ok | QMessageBox::Cancel, window_);
    box->setDefaultButton(QMessageBox::Ok);
    return runActivated(*box) == QMessageBox::Ok;
}

QString QtPlatformServices::chooseExistingFile(const QString& title, const QString& startFileName)
{
    const ReturnOfFocus focus(window_);
    return pathPickedInDialog(QFileDialog::getOpenFileName(window_, title, startFileName));
}

QString QtPlatformServices::chooseFolder(const QString& startFolder)
{
    const ReturnOfFocus focus(window_);
    return pathPickedInDialog(QFileDialog::getExistingDirectory(window_, QString(), startFolder));
}

QDateTime QtPlatformServices::currentDateTime()
{
    return QDateTime::currentDateTime();
}

void QtPlatformServices::startConsoleTool(const CommandLine& command)
{
    const ConsoleStart start = startInOwnConsole(command, programFolder_);
    if (start.error != 0)
        throw LaunchError(command.text, start.error);
    if (!start.problem.isEmpty())
        throw ToolNotStarted(start.problem);
    // The Windows launcher names no folder, so no watch is made there. The watch calls back into
    // this object, which must therefore outlive it.
    if (!start.watchFolder.isEmpty()) {
        // Deleted by itself when the watch is over, or with the application.
        new TerminalWatch(start.watchFolder, start.terminal, command.words.value(0), terminalPatience_,
                          [this](const QString& message) { showMessage(message); },
                          QCoreApplication::instance());
    }
}

}  // namespace quarnel
