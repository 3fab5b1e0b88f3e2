#include "operations/size_presets.h"

#include <array>

namespace quarnel {

std::optional<SizePreset> sizePreset(int presetIndex)
{
    // The floppy preset is 1367 KByte, so a chunk fits a formatted floppy with room to spare.
    static const std::array<SizePreset, 4> presets{{
        {QStringLiteral("1"), 2, true},
        {QStringLiteral("1367"), 1, false},
        {QStringLiteral("650"), 2, false},
        {QStringLiteral("700"), 2, false},
    }};
    if (presetIndex < 0 || presetIndex >= static_cast<int>(presets.size()))
        return std::nullopt;
    return presets[static_cast<std::size_t>(presetIndex)];
}

}  // namespace quarnel
