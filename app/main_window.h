// The main window: its form, the state kept for the whole run, and its handlers. A handler reads
// the fields, calls one plain function (operations/, skins/) and writes the fields back.
#pragma once

#include "operations/command_composition.h"
#include "operations/tools.h"
#include "platform/open_dialog.h"
#include "skins/skin_loader.h"
#include "ui_checksum_panel.h"
#include "ui_compare_panel.h"
#include "ui_join_panel.h"
#include "ui_main_window.h"
#include "ui_split_panel.h"
#include "widgets/screen_reader.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace quarnel {

class PlatformServices;

// What the window keeps for the whole run, all empty at start.
struct WindowState {
    std::array<CommandLine, kTools.size()> commandLines;  // one a tool, in the order of kTools
    QString executableFileName;
    SkinState skin;
    OptionValues options;  // those of the last request
};

// The window: its form and one form for each tool panel, which it keeps to itself. Tests find its
// controls as a user does, by object name.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // When the hidden tool panels are built: with the window, or once it is first on the screen,
    // so that it gets there sooner (nothing of them shows, and a panel needed earlier is built
    // then).
    enum class PanelBuilding { WithTheWindow, AfterFirstShown };

    // `arguments` are the command-line arguments after the program name; the first, when given,
    // becomes the input file.
    MainWindow(PlatformServices& services, const QStringList& arguments, QWidget* parent = nullptr,
               PanelBuilding building = PanelBuilding::WithTheWindow);
    ~MainWindow() override;

    const WindowState& state() const { return state_; }
    // The dialog that picks a skin; it remembers its last pick between uses.
    OpenDialog skinDialog;

    // What Cancel in the error box does; by default it ends the event loop with status 1.
    void setStopProgram(std::function<void()> stop) { stopProgram_ = std::move(stop); }

signals:
    // The window's pixels are on the screen for the first time: work that shows nothing can begin.
    void firstShown();

protected:
    // A single local file dropped anywhere on the window is picked as the input file.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Enter presses the button that has the focus, as Space does; no button is the default one.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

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
    QPushButton* startButtonOf(Tool tool) const;  // null until the panel is built
    // Makes the picture buttons from the tool table, in one strip.
    void placeToolTabs();

    // Builds the tool's panel from its form when it is not built yet, hidden, with its handlers.
    void ensurePanel(Tool tool);
    void ensureAllPanels();
    void bindPanel(Tool tool);
    // The documented keyboard order over the controls built so far.
    void orderTabs();
    // The keyboard stops of the tool's panel, in order; empty until the panel is built.
    QList<QWidget*> panelStops(Tool tool) const;

    void bindHandlers();
    // Runs a handler; an error it does not handle itself goes to the error box.
    void runGuarded(const std::function<void()>& handler);
    // A slot for connect that runs the named handler, with these arguments, guarded.
    template <typename... Arguments>
    std::function<void()> guarded(void (MainWindow::*handler)(Arguments...), Arguments... arguments)
    {
        return [this, handler, arguments...] { runGuarded([&] { (this->*handler)(arguments...); }); };
    }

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

    // The forms, value-initialised: a panel's controls are null until the panel is built.
    Ui::MainWindow form_{};
    Ui::ComparePanel compare_{};
    Ui::SplitPanel split_{};
    Ui::JoinPanel join_{};
    Ui::ChecksumPanel checksum_{};
    // The tool panels, the roots of their forms, in the order of kTools; null until built.
    std::array<QFrame*, kTools.size()> panels_{};
    // The picture buttons, in the order of kTools.
    std::array<PictureButton*, kTools.size()> buttons_{};
    // Holds the picture buttons, a page-tab list to screen readers.
    TabStrip* toolTabs_ = nullptr;

    PlatformServices& services_;
    QStringList arguments_;
    WindowState state_;
    std::unique_ptr<Pictures> pictures_;
    std::function<void()> stopProgram_;
    bool shown_ = false;
};

}  // namespace quarnel
