// The checksum tool: its name, and --check FILE, every file listed in a checksum file against its
// entry.
#pragma once

#include "common/console_tools.h"

#include <string>

namespace quarnel {

// The program's name, which starts its messages.
inline const std::string kChecksumName{console_tool_name(ConsoleTool::Checksum)};

// Prints "NAME: OK", "NAME: FAILED (...)", "NAME: MISSING" or "NAME: UNREADABLE (...)" for each
// entry and a summary; the whole file of a split's set that is not there is "NOT HERE" and
// fails nothing. Returns kExitVerify when any differs, else kExitInput when any is missing or
// unreadable, else kExitOk; throws kExitChecksumFile for a checksum file that is unusable.
int verify_listed_files(const std::string &checkFile);

} // namespace quarnel
