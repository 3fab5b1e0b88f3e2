// The tagged checksum file: one fact a line, "<TAG> (<name>) = <value>", for example
//   SIZE (video.avi) = 1048576
//   ADLER32 (video.avi) = 0a1b2c3d
//   FLETCHER32 (video.avi) = f04fc729
// Lines starting with "#" and blank lines are comments. A name holding "\" or a line break is
// written escaped ("\\", "\n", "\r") on a line that starts with "\".
#pragma once

#include "console/common/sums.h"

#include <string>
#include <vector>

namespace quarnel {

struct ChecksumEntry {
    std::string name;
    Sums sums;
    bool operator==(const ChecksumEntry &) const = default;
};

std::string format_checksum_entries(const std::vector<ChecksumEntry> &entries);

struct ParsedChecksums {
    std::vector<ChecksumEntry> entries; // in order of first appearance
    std::string error;                  // empty when the whole text was understood
};

ParsedChecksums parse_checksum_text(const std::string &text);

// "0a1b2c3d"
std::string hex8(uint32_t value);

} // namespace quarnel
