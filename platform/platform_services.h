// The services the window needs from the desktop: message boxes, dialogs, the clock and process
// start. The window only talks to this interface, so tests hand it a fake.
#pragma once

#include "operations/command_composition.h"

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace quarnel {

// An error raised by a handler that it does not handle itself; it reaches the error box.
class HandlerError : public std::runtime_error {
public:
    explicit HandlerError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The start of a console tool failed: "Failed to execute <command line> : <error number>".
class LaunchError : public HandlerError {
public:
    LaunchError(const QString& commandLine, int errorNumber);
};

// The start of a console tool did not happen for a reason said in words (no terminal to show it
// in); the window shows it in a message box.
class ToolNotStarted : public HandlerError {
public:
    using HandlerError::HandlerError;
};

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // A modal box with the text and one OK button.
    virtual void showMessage(const QString& text) = 0;
    // The box for errors that escape a handler: OK (true) or Cancel (false).
    virtual bool showErrorBox(const QString& title, const QString& text) = 0;
    // The open-file dialog for an existing file, without filter. Returns the chosen path, or empty
    // text when cancelled.
    virtual QString chooseExistingFile(const QString& title, const QString& startFileName) = 0;
    // The folder chooser. Returns the chosen folder, or empty text when cancelled.
    virtual QString chooseFolder(const QString& startFolder) = 0;
    virtual QDateTime currentDateTime() = 0;
    // Starts the tool in a console window of its own and returns at once; throws LaunchError or
    // ToolNotStarted. A console window that closes without running the tool is reported later,
    // in a message box.
    virtual void startConsoleTool(const CommandLine& command) = 0;
};

}  // namespace quarnel
