// The chunk size presets of the Split panel.
#pragma once

#include <QString>

#include <optional>

namespace quarnel {

struct SizePreset {
    QString size;         // the chunk size text
    int unitIndex;        // the "Size unit" item: 0 Byte, 1 KByte, 2 MByte
    bool editable;        // size and unit stay enabled (only "Custom")
};

// The preset of a "Size Presets" item; nothing for no selection or an unknown item.
std::optional<SizePreset> sizePreset(int presetIndex);

}  // namespace quarnel
