// The three console tools, one row each: the work a tool does and the name it goes by (its program
// console/<name>, its man page, its link on PATH, the word that starts its messages). The build's
// list, QUARNEL_CONSOLE_TOOLS in the top-level CMakeLists.txt, names the same programs; a test
// checks that the two agree.
#pragma once

#include <array>
#include <string_view>

namespace quarnel {

enum class ConsoleTool { SplitJoin, Compare, Checksum };

struct ConsoleToolRow {
    ConsoleTool tool;
    std::string_view work; // its folder in console/, and "{work}" for its name in tests' texts
    std::string_view name;
};

inline constexpr std::array<ConsoleToolRow, 3> kConsoleTools{{
    {ConsoleTool::SplitJoin, "split_join", "pieceout"},
    {ConsoleTool::Compare, "compare", "twinscan"},
    {ConsoleTool::Checksum, "checksum", "sumtally"},
}};

constexpr std::string_view console_tool_name(ConsoleTool tool)
{
    for (const ConsoleToolRow &row : kConsoleTools)
        if (row.tool == tool)
            return row.name;
    return {};
}

} // namespace quarnel
