#include "widgets/window_palette.h"

namespace quarnel {

QPalette lightWindowPalette(const QPalette& explicitRoles)
{
    // Qt's palette from a light grey button: black text on white fields and light buttons.
    QPalette light(QColor(0xef, 0xef, 0xef));
    light = explicitRoles.resolve(light);
    // Set explicitly, each role is the widget's own rather than the application's.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorGroup = QPalette::ColorGroup(group);
            const auto colorRole = QPalette::ColorRole(role);
            light.setBrush(colorGroup, colorRole, light.brush(colorGroup, colorRole));
        }
    }
    return light;
}

}  // namespace quarnel
