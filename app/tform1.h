// The main window: its form, the state kept for the whole run, and the event handlers.
#pragma once

#include "operations/command_composition.h"
#include "operations/tools.h"
#include "platform/open_dialog.h"
#include "skins/skin_loader.h"
#include "ui_tform1.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

namespace quarnel {

class PlatformServices;

// The values the window keeps for the whole run, all empty at start.
struct ModuleState {
    std::array<CommandLine, 4> commandLines;  // one a tool, in the order of kTools
    QString executableFileName;
    SkinState skin;
    QString toolPrefix;  // stays empty; stands before the status texts
    OptionValues options;
};

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    // `arguments` are the command-line arguments after the program name.
    TForm1(PlatformServices& services, const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    const ModuleState& state() const { return state_; }
    OpenDialog OpenDialog1;

    // What Cancel in the error box does; by default it ends the event loop with status 1.
    void setStopProgram(std::function<void()> stop) { stopProgram_ = std::move(stop); }

    void conditional_compilation_strings();

    void Form1Create();
    void ImageButtonSplitAppClick();
    void ImageButtonJoinAppClick();
    void ImageButtonChecksumAppClick();
    void ImageButtonCompareAppClick();
    void ImageButtonSplitAppMouseEnter();
    void ImageButtonSplitAppMouseLeave();
    void ImageButtonJoinAppMouseEnter();
    void ImageButtonJoinAppMouseLeave();
    void ImageButtonChecksumAppMouseEnter();
    void ImageButtonChecksumAppMouseLeave();
    void ImageButtonCompareAppMouseEnter();
    void ImageButtonCompareAppMouseLeave();
    void LabelCopyClick();
    void skin_labelClick();
    void FileNameEdit1AcceptFileName(QString& fileName);
    void ButtonCompareFClick();
    void ButtonSplitFClick();
    void Radio_PresetsClick();
    void ButtonJoinFClick();
    void ButtonChecksumFClick();

protected:
    // A single local file dropped anywhere on the window is picked as the input file.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Pictures;
    class SkinUi;

    template <typename Signal, typename Sender>
    void bind(Sender* sender, Signal signal, void (TForm1::*handler)());
    void runGuarded(const std::function<void()>& handler);

    PictureControl* pictureButton(Tool tool) const;
    QFrame* toolPanel(Tool tool) const;
    void selectTool(Tool tool);
    void loadButtonPicture(Tool tool, const char* state);
    void runRequest(Tool tool);
    void launch(const CommandLine& command);

    PlatformServices& services_;
    QStringList arguments_;
    ModuleState state_;
    std::unique_ptr<Pictures> pictures_;
    std::function<void()> stopProgram_;
};

}  // namespace quarnel
