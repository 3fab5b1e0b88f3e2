// The main window: its form, the state kept for the whole run, and its handlers. A handler reads
// the fields, calls one plain function (operations/, skins/) and writes the fields back.
#pragma once

#include "operations/command_composition.h"
#include "operations/tools.h"
#include "platform/open_dialog.h"
#include "skins/skin_loader.h"
#include "ui_main_window.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace quarnel {

class PlatformServices;

// What the window keeps for the whole run, all empty at start.
struct WindowState {
    std::array<CommandLine, 4> commandLines;  // one a tool, in the order of kTools
    QString executableFileName;
    SkinState skin;
    OptionValues options;  // those of the last request
};

class MainWindow : public QWidget, public Ui::MainWindow {
    Q_OBJECT

public:
    // `arguments` are the command-line arguments after the program name; the first, when given,
    // becomes the input file.
    MainWindow(PlatformServices& services, const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    const WindowState& state() const { return state_; }
    // The dialog that picks a skin; it remembers its last pick between uses.
    OpenDialog skinDialog;

    // What Cancel in the error box does; by default it ends the event loop with status 1.
    void setStopProgram(std::function<void()> stop) { stopProgram_ = std::move(stop); }

protected:
    // A single local file dropped anywhere on the window is picked as the input file.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Enter presses the button that has the focus, as Space does; no button is the default one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Pictures;
    class SkinUi;

    // The widgets of one tool: its picture button, its panel and the panel's start button.
    struct ToolWidgets {
        PictureButton* button;
        QFrame* panel;
        QPushButton* start;
    };
    ToolWidgets widgetsOf(Tool tool) const;

    void bindHandlers();
    // Runs a handler; an error it does not handle itself goes to the error box.
    void runGuarded(const std::function<void()>& handler);

    void enterStartState();
    void composeCommandLines();
    FieldTexts fieldTexts() const;

    void selectTool(Tool tool);
    void showButtonLook(Tool tool, ButtonLook look);
    void inputFilePicked();
    void applySizePreset();
    void showAbout();
    void chooseSkin();
    void runRequest(Tool tool);
    void launch(const CommandLine& command);

    PlatformServices& services_;
    QStringList arguments_;
    WindowState state_;
    std::unique_ptr<Pictures> pictures_;
    std::function<void()> stopProgram_;
};

}  // namespace quarnel
