// The split/join tool: INPUT SIZE UNIT SAVE OUTPUT splits; FIRST_CHUNK OUTPUT joins.
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/tool_main.h"
#include "console/files/paths.h"
#include "console/recovery/repair.h"
#include "console/split_join/chunk_set.h"
#include "console/split_join/split_join.h"

using namespace quarnel;

namespace {

const ToolInfo kInfo{
    kSplitJoinName,
    kSplitJoinName + " [--recovery PERCENT] INPUT SIZE B|K|M Y|N OUTPUT (split) | " + kSplitJoinName +
        " FIRST_CHUNK.001 OUTPUT (join) | " + kSplitJoinName + " --repair FILE.par2",
    "splits INPUT into OUTPUT.001, OUTPUT.002, ... of SIZE bytes, KiB or MiB (Y: with the "
    "checksum file OUTPUT.checksum; --recovery PERCENT: with the PAR2 recovery set OUTPUT.par2 and "
    "OUTPUT.volFFF+NNN.par2, recovery slices PERCENT (1 to 100) of the input slices); joins "
    "FIRST_CHUNK.001, .002, ... into OUTPUT, verifying a checksum file found beside the chunks and "
    "rebuilding missing or damaged chunks from FIRST_CHUNK.par2 when it is there; --repair "
    "FILE.par2 rebuilds the missing and damaged files of that set in its folder, keeping each "
    "damaged one as NAME.damaged"};

int run(const std::vector<std::string> &args)
{
    const auto parsed = parse_split_join(args);
    if (const std::optional<int> status = answer_without_work(kInfo, parsed))
        return *status;
    if (const auto *split = std::get_if<SplitOptions>(&parsed.options))
        return split_file(*split);
    if (const auto *repair = std::get_if<RepairOptions>(&parsed.options))
        return par2::repair_set(repair->setFile);
    const auto &join = std::get<JoinOptions>(parsed.options);
    if (file_name_part(join.firstChunk) == ".001")
        return usage_error(kInfo, "the first chunk must have a name before .001 (NAME.001): " +
                                      shown_name(join.firstChunk));
    if (!ends_with_001(join.firstChunk))
        return usage_error(kInfo, "the first chunk must end in .001: " + shown_name(join.firstChunk));
    return join_chunks(join);
}

} // namespace

int main(int argc, char **argv) { return run_tool(kInfo, argc, argv, run); }
