// The chunk size presets of the Split panel.
#pragma once

#include <QString>

#include <optional>

namespace quarnel {

struct SizePreset {
    QString size;         // EditSize text
    int unitIndex;        // Radio_size_unit item: 0 Byte, 1 KByte, 2 MByte
    bool editable;        // EditSize and Radio_size_unit stay enabled (only "Custom")
};

// The preset of a Radio_Presets item; nothing for no selection or an unknown item.
std::optional<SizePreset> sizePreset(int presetIndex);

}  // namespace quarnel
