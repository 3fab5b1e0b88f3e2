// Names as every tool shows them. A file name (from the command line or a checksum file) can hold
// escape sequences, line breaks, a backslash, bytes that are not UTF-8, or be of any length; shown
// names never drive the terminal and no two names show alike. The convention is the one of
// `sha256sum -c`: a name that needs escaping is shown with a backslash in front (so a line that
// starts with it starts with a backslash), its backslashes doubled and its other special bytes
// written \n, \r, \t or \xNN; any other name is shown as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Control bytes, DEL, bytes that are not UTF-8, encoded C1 controls, and a backslash where it is
// part of a name (on Windows it separates folders, and no name holds one).
bool name_needs_escape(std::string_view name);
// The name with every byte that needs it escaped, without the leading backslash.
std::string escape_name(std::string_view name);
// The most bytes that one byte of a name takes escaped ("\xNN"): whatever reads back the lines
// the tools print takes names of N bytes in this many times N.
constexpr size_t kMostEscapedPerByte = 4;

// The one way a name is shown: as it is, or "\" + escape_name(name) when it needs escaping. A
// name that shows longer than maxBytes is cut and ends in "... (N bytes)".
std::string shown_name(std::string_view name, size_t maxBytes = 4096);

// "a, b, c" of the shown names; past ten, " and N more".
std::string name_list(const std::vector<std::string> &names);

// Text other than names (a system's error text, a value read from a file) with control bytes,
// bytes that are not UTF-8 and C1 controls written \xNN, cut past maxBytes; backslashes stay.
std::string printable_text(std::string_view text, size_t maxBytes = 4096);

// printf into a string.
std::string format_text(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "1 byte", "2 bytes"; "1 chunk", "3 chunks": the count and the word, plural unless it is one.
std::string count_of(unsigned long long count, std::string_view singular);

} // namespace quarnel
