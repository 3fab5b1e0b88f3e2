// The split/join tool: INPUT SIZE UNIT SAVE OUTPUT splits; FIRST_CHUNK OUTPUT joins; --repair
// FILE.par2 rebuilds the files of a recovery set.
#include "console/cli/tool_main.h"
#include "console/recovery/repair.h"
#include "console/split_join/split_join.h"

using namespace quarnel;

namespace {

// Turns the command line into one operation and returns that operation's result as the status.
// kInfo goes to both run_tool and answer_or_start; its usage text is built at start-up from
// kSplitJoinName, an inline variable defined earlier through the header and so initialized first.
const ToolInfo kInfo{
    ConsoleTool::SplitJoin,
    kSplitJoinName + " [OPTION]... INPUT SIZE B|K|M Y|N OUTPUT (split) | " + kSplitJoinName +
        " [OPTION]... FIRST_CHUNK.001 OUTPUT (join) | " + kSplitJoinName + " [OPTION]... --repair FILE (repair)",
    "splits INPUT into OUTPUT.001, OUTPUT.002, ... of SIZE bytes, KiB or MiB (Y: with the "
    "checksum file OUTPUT.checksum; --recovery: with a PAR2 recovery set); joins FIRST_CHUNK.001, "
    ".002, ... into OUTPUT, verifying a checksum file found beside the chunks and rebuilding "
    "missing or damaged chunks from FIRST_CHUNK.par2 when it is there; --repair FILE rebuilds the "
    "files of a PAR2 set"};

int run(const std::vector<std::string> &args)
{
    const auto parsed = parse_split_join(args);
    // Tests whether a status is present, not its value: even a status of 0 ends the run here.
    if (const std::optional<int> status = answer_or_start(kInfo, parsed))
        return *status;
    if (const auto *split = std::get_if<SplitOptions>(&parsed.options))
        return split_file(*split);
    if (const auto *repair = std::get_if<RepairOptions>(&parsed.options))
        return par2::repair_set(repair->setFile);
    // Joining is what remains; std::get throws std::bad_variant_access for anything else, so a new
    // kind of options needs its own branch above.
    return join_chunks(std::get<JoinOptions>(parsed.options));
}

} // namespace

int main(int argc, char **argv) { return run_tool(kInfo, argc, argv, run); }
