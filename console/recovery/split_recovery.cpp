/*
 * Plans, writes and describes the recovery set that goes with a split. plan_split_recovery settles
 * slice layout and file names before any data is read; SplitRecoveryWork then treats stretches of
 * the split's input as the chunk files and writes the set from them into outputs its caller made.
 * The plan's names, its paths and those outputs correspond by index, main file first.
 */
#include "console/recovery/split_recovery.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/cli/threads.h"
#include "console/files/file_io.h"
#include "console/files/native_files.h"
#include "console/files/paths.h"
#include "console/outputs/safe_output.h"
#include "console/par2/create.h"
#include "console/par2/reader.h"

#include <algorithm>

namespace quarnel::par2 {

SplitRecovery plan_split_recovery(const std::string &output, uint64_t fileSize, uint64_t chunkSize, unsigned percent)
{
    const auto layout = plan_slices(fileSize, chunkSize, percent);
    // The variant holds either a layout or the text of what is wrong with the request.
    if (const auto *error = std::get_if<std::string>(&layout))
        throw ToolError{kExitUsage, *error};
    // The set names the chunks by their file names, which its readers must take as such.
    const std::string baseName = file_name_part(output);
    if (!is_safe_listed_name(baseName + ".001"))
        throw ToolError{kExitUsage, shown_name(output) + ": a recovery set cannot name chunks called so; choose "
                                                         "another output name"};
    SplitRecovery plan;
    plan.layout = std::get<SliceLayout>(layout);
    plan.names = set_file_names(baseName, plan.layout.recoverySlices);
    for (const SetFileName &n : plan.names)
        plan.paths.push_back(folder_part(output) + n.name);
    return plan;
}

bool is_recovery_file_name(const std::string &name, const std::string &baseName)
{
    // A longer name with the same start, such as "ab.par2" for the base "a", passes the first two
    // tests, so set_base_of has to give the base back exactly.
    return name.size() > baseName.size() && name.compare(0, baseName.size(), baseName) == 0 &&
           set_base_of(name) == baseName && name != baseName;
}

std::vector<std::string> old_recovery_files(const std::string &output, const std::vector<std::string> &keep)
{
    const std::string folder = folder_part(output), baseName = file_name_part(output);
    std::vector<std::string> names, old;
    // A folder that cannot be listed gives an empty result, not an error. The results keep the
    // empty prefix instead of ".", because they are compared with `keep` as plain strings and
    // plan.paths is built the same way.
    if (native::list_folder(folder.empty() ? "." : folder, names).failed())
        return old;
    std::sort(names.begin(), names.end());
    for (const std::string &n : names)
        if (is_recovery_file_name(n, baseName) &&
            std::find(keep.begin(), keep.end(), folder + n) == keep.end())
            old.push_back(folder + n);
    return old;
}

// The plan, the input and the outputs are referred to, not copied, so they must outlive this
// object. The work may already be running when the constructor returns.
SplitRecoveryWork::SplitRecoveryWork(const SplitRecovery &plan, const InputFile &in, uint64_t chunkSize,
                                     std::vector<std::string> chunkPaths, std::vector<TempOutput *> outs)
    : plan_(plan), in_(in), chunkSize_(chunkSize), chunkPaths_(std::move(chunkPaths)), outs_(std::move(outs))
{
}

// The work stops at its next file or pass; work_, the last member, then waits for it.
SplitRecoveryWork::~SplitRecoveryWork() { stop_ = true; }

void SplitRecoveryWork::run()
{
    std::vector<ProtectedFile> files;
    for (size_t i = 0; i < chunkPaths_.size(); ++i) {
        const uint64_t offset = i * chunkSize_;
        // Chunks of 4 over 10 bytes give offsets 0, 4 and 8 with lengths 4, 4 and 2. There must be
        // no more chunk paths than the input fills, or the subtraction wraps.
        files.push_back({file_name_part(chunkPaths_[i]), &in_, offset, std::min(chunkSize_, in_.size() - offset)});
    }
    std::vector<SetFileOutput> targets;
    for (size_t i = 0; i < outs_.size(); ++i)
        targets.push_back({plan_.names[i], outs_[i]->fd(), outs_[i]->target()});
    // No progress line of its own: the split's shows meanwhile.
    write_recovery_set(files, plan_.layout.sliceSize, targets, [this](uint64_t) {
        // Throwing from the progress callback is how a stop gets out of write_recovery_set, so it
        // takes effect only when that next reports progress.
        if (stop_)
            throw ToolError{kExitInterrupted, "stopped"};
    });
}

void SplitRecoveryWork::finish() { work_.finish(); }

std::string split_recovery_summary(const SplitRecovery &plan)
{
    // The first path is the main file and the rest are volumes: 5 paths read as 4 volumes. An
    // empty plan has no front() to name.
    return ", recovery data in " + shown_name(plan.paths.front()) + " and " +
           count_of(plan.paths.size() - 1, "volume") + " (" +
           count_of(plan.layout.recoverySlices, "recovery slice") + " of " + format_bytes(plan.layout.sliceSize) + " for " +
           std::to_string(plan.layout.inputSlices) + ")";
}

} // namespace quarnel::par2
