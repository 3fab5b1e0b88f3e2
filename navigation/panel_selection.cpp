#include "navigation/panel_selection.h"

namespace quarnel {

const PanelSelection& panelSelection(Tool tool)
{
    // The compare command names its output itself, so its output name field is locked.
    static const std::array<PanelSelection, 4> table{{
        {Tool::Split, 1, true, QString()},
        {Tool::Join, 2, true, QString()},
        {Tool::Checksum, 3, true, QString()},
        {Tool::Compare, 4, false, QStringLiteral("* automatic naming *")},
    }};
    return table[static_cast<std::size_t>(tool)];
}

}  // namespace quarnel
