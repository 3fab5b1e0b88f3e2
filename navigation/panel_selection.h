// Which picture button shows which tool panel, and how each choice sets the output name field.
#pragma once

#include <QString>

#include <array>

namespace quarnel {

enum class Tool { Split, Join, Checksum, Compare };

struct PanelSelection {
    Tool tool;
    int buttonNumber;          // 1 to 4, top to bottom; names the button's picture files
    bool outputNameEnabled;
    QString outputNameText;
};

const PanelSelection& panelSelection(Tool tool);

// The order in which a selection sets the panels' visibility.
inline constexpr std::array<Tool, 4> kPanelVisibilityOrder{Tool::Checksum, Tool::Compare, Tool::Join,
                                                           Tool::Split};

}  // namespace quarnel
