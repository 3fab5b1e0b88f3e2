// The test interface of the main window, which keeps its forms to itself.
#pragma once

#include "app/main_window.h"

#include <QPushButton>

#include <type_traits>

namespace quarnel::testing {

// The window's controls as a user finds them: by object name, looked up afresh each time, so a
// panel's controls are null until the panel is built.
class WindowControls {
    const QWidget& window_;

public:
    explicit WindowControls(const QWidget& window) : window_(window) {}

#define QUARNEL_CONTROL(Form, name)                                                                    \
    std::remove_pointer_t<decltype(Ui::Form::name)>* name =                                           \
        window_.findChild<std::remove_pointer_t<decltype(Ui::Form::name)>*>(QStringLiteral(#name))
    // The window's own form.
    QUARNEL_CONTROL(MainWindow, imgBackground);
    QUARNEL_CONTROL(MainWindow, LabelInput);
    QUARNEL_CONTROL(MainWindow, LabelOutputPath);
    QUARNEL_CONTROL(MainWindow, LabelOutputName);
    QUARNEL_CONTROL(MainWindow, status_label);
    QUARNEL_CONTROL(MainWindow, LabelAbout);
    QUARNEL_CONTROL(MainWindow, skin_label);
    QUARNEL_CONTROL(MainWindow, FileNameEdit1);
    QUARNEL_CONTROL(MainWindow, DirectoryEdit1);
    QUARNEL_CONTROL(MainWindow, EditOutName);
    QUARNEL_CONTROL(MainWindow, ToolPanels);
    // The tool panels, the roots of their forms, and their controls.
    QFrame* PanelCompareFiles = window_.findChild<QFrame*>(QStringLiteral("PanelCompareFiles"));
    QFrame* PanelSplitFile = window_.findChild<QFrame*>(QStringLiteral("PanelSplitFile"));
    QFrame* PanelJoinFiles = window_.findChild<QFrame*>(QStringLiteral("PanelJoinFiles"));
    QFrame* PanelChecksumFile = window_.findChild<QFrame*>(QStringLiteral("PanelChecksumFile"));
    QUARNEL_CONTROL(ComparePanel, LabelCompareF);
    QUARNEL_CONTROL(ComparePanel, Radio_byte_comp);
    QUARNEL_CONTROL(ComparePanel, Radio_save_comp);
    QUARNEL_CONTROL(ComparePanel, FileNameEdit2);
    QUARNEL_CONTROL(ComparePanel, ButtonCompareF);
    QUARNEL_CONTROL(SplitPanel, LabelSplitF);
    QUARNEL_CONTROL(SplitPanel, EditSize);
    QUARNEL_CONTROL(SplitPanel, Radio_size_unit);
    QUARNEL_CONTROL(SplitPanel, Radio_Presets);
    QUARNEL_CONTROL(SplitPanel, Radio_split_checksum);
    QUARNEL_CONTROL(SplitPanel, ButtonSplitF);
    QUARNEL_CONTROL(JoinPanel, LabelJoinF);
    QUARNEL_CONTROL(JoinPanel, ButtonJoinF);
    QUARNEL_CONTROL(ChecksumPanel, LabelChecksumF);
    QUARNEL_CONTROL(ChecksumPanel, Radio_save_checksum);
    QUARNEL_CONTROL(ChecksumPanel, ButtonChecksumF);
#undef QUARNEL_CONTROL
    // Holds the picture buttons, a page-tab list to screen readers.
    TabStrip* ToolTabs = window_.findChild<TabStrip*>(QStringLiteral("ToolTabs"));
    // The picture buttons, made from the tool table.
    PictureButton* button(Tool tool) const
    {
        return window_.findChild<PictureButton*>(QLatin1String(toolFace(tool).buttonName));
    }
    QFrame* panel(Tool tool) const { return window_.findChild<QFrame*>(QLatin1String(toolFace(tool).panelName)); }
    // A panel's one push button starts its tool.
    QPushButton* start(Tool tool) const { return panel(tool)->findChild<QPushButton*>(); }
    PictureButton* ImageButtonSplitApp = button(Tool::Split);
    PictureButton* ImageButtonJoinApp = button(Tool::Join);
    PictureButton* ImageButtonChecksumApp = button(Tool::Checksum);
    PictureButton* ImageButtonCompareApp = button(Tool::Compare);
};

inline WindowControls controls(const MainWindow& window)
{
    return WindowControls(window);
}

}  // namespace quarnel::testing
