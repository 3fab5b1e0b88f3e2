// The split/join tool: a file into numbered chunks, and the chunks back into a file.
#pragma once

#include "common/console_tools.h"
#include "console/cli/args.h"

#include <string>

namespace quarnel {

// The program's name, which starts its messages.
inline const std::string kSplitJoinName{console_tool_name(ConsoleTool::SplitJoin)};

int split_file(const SplitOptions &options);
int join_chunks(const JoinOptions &options);

} // namespace quarnel
