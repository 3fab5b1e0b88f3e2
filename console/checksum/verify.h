// sumtally --check FILE: every file listed in a checksum file against its entry.
#pragma once

#include <string>

namespace quarnel {

// Prints "NAME: OK", "NAME: FAILED (...)", "NAME: MISSING" or "NAME: UNREADABLE (...)" for each
// entry and a summary; returns kExitVerify when any differs, else kExitInput when any is missing
// or unreadable, else kExitOk.
int verify_listed_files(const std::string &checkFile);

} // namespace quarnel
