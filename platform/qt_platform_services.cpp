/*
 * Puts the window's requests to Qt's modal boxes and file dialogs, with window_ as their parent,
 * and starts console tools. A launch can fail at two stages: at once, as an exception for the
 * caller, or later, when a TerminalWatch reports through showMessage.
 */
#include "platform/qt_platform_services.h"

#include "platform/console_launcher.h"
#include "platform/dialog_path.h"
#include "platform/terminal_watch.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QFileDialog>

namespace quarnel {

void QtPlatformServices::showMessage(const QString& text)
{
    makeMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                   window_)
        ->exec();
}

bool QtPlatformServices::showErrorBox(const QString& title, const QString& text)
{
    const std::unique_ptr<QMessageBox> box = makeMessageBox(
        QMessageBox::Critical, title, text, QMessageBox::Ok | QMessageBox::Cancel, window_);
    box->setDefaultButton(QMessageBox::Ok);
    // Escape or closing the box counts as Cancel, so it gives false.
    return box->exec() == QMessageBox::Ok;
}

QString QtPlatformServices::chooseExistingFile(const QString& title, const QString& startFileName)
{
    // Empty text means a cancel, or a pick that pathPickedInDialog could not settle.
    return pathPickedInDialog(QFileDialog::getOpenFileName(window_, title, startFileName));
}

QString QtPlatformServices::chooseFolder(const QString& startFolder)
{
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
