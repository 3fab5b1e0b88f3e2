// Names as they may be shown on a terminal: file names and names read from checksum files can hold
// escape sequences, line breaks or a NUL, and a checksum file can hold a name of any length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Control bytes, bytes that are not UTF-8 and encoded C1 controls become \n, \r, \t or \xNN;
// past maxBytes the text is cut and ends in "... (N bytes)".
std::string printable(std::string_view text, size_t maxBytes = 4096);

// "a, b, c" of the printable names; past ten, " and N more".
std::string name_list(const std::vector<std::string> &names);

} // namespace quarnel
