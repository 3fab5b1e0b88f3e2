// The platform services on a real desktop: Qt's message boxes and dialogs, the system clock and
// the console launcher.
#pragma once

#include "platform/platform_services.h"
#include "platform/program_folder.h"

#include <QString>

#include <chrono>

class QWidget;

namespace quarnel {

class QtPlatformServices : public PlatformServices {
public:
    // Boxes and dialogs are modal to `window` (which may be set later). The console tools are
    // taken from `programFolder`: this program's own folder, or a stand-in one in tests.
    // A terminal has `terminalPatience` to start the tool (see TerminalWatch).
    explicit QtPlatformServices(QWidget* window = nullptr, QString programFolder = ownProgramFolder(),
                                std::chrono::milliseconds terminalPatience = std::chrono::seconds(15))
        : window_(window), programFolder_(std::move(programFolder)), terminalPatience_(terminalPatience)
    {
    }
    void setWindow(QWidget* window) { window_ = window; }

    void showMessage(const QString& text) override;
    bool showErrorBox(const QString& title, const QString& text) override;
    QString chooseExistingFile(const QString& title, const QString& startFileName) override;
    QString chooseFolder(const QString& startFolder) override;
    QDateTime currentDateTime() override;
    void startConsoleTool(const CommandLine& command) override;

private:
    QWidget* window_;
    QString programFolder_;
    std::chrono::milliseconds terminalPatience_;
};

}  // namespace quarnel
