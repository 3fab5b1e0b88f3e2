#include "console/checksum_file/checksum_file.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/files/output_plan.h"
#include "console/files/paths.h"
#include "console/split_join/chunk_set.h"
#include "console/split_join/split_join.h"
#include "console/sums/sum_file.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

namespace quarnel {

namespace {

// Runs `background` on another thread while `foreground` runs here and returns the background's
// result; the background work is waited for also when the foreground fails.
template <typename Background, typename Foreground>
auto run_alongside(Background background, Foreground foreground)
{
    auto pending = std::async(std::launch::async, std::move(background));
    try {
        foreground();
    } catch (...) {
        pending.wait();
        throw;
    }
    return pending.get();
}

// Every chunk is kept under a temporary name until all are complete; this bounds that list.
constexpr uint64_t kMaxChunks = 1000000;
// Up to this many chunks keep their descriptors (and stay unnamed) until they are put in place.
constexpr uint64_t kChunksKeptOpen = 256;

// What a split makes, from the options and the input's size alone.
struct SplitPlan {
    uint64_t size = 0;
    uint64_t count = 0; // chunks
    std::string base;   // of the chunk names
    std::string sumPath;
    bool saveChecksum = false;
    // Chunks of an earlier, longer split would be joined with the new ones, and an old checksum
    // file would fail the new set: both belong to the set being replaced.
    std::vector<std::string> stale;
};

SplitPlan plan_split(const SplitOptions &o, uint64_t size)
{
    if (is_separator(o.output.back()))
        throw ToolError{kExitOutput, o.output + ": is a folder; give the chunks a file name"};
    SplitPlan plan;
    plan.size = size;
    // An empty file still gives one (empty) chunk, so that joining restores it.
    plan.count = size == 0 ? 1 : (size - 1) / o.chunkSize + 1;
    if (plan.count > kMaxChunks)
        throw ToolError{kExitUsage, "a chunk size of " + std::to_string(o.chunkSize) +
                                        " bytes would make " + std::to_string(plan.count) +
                                        " chunks; at most " + std::to_string(kMaxChunks) +
                                        " are made at once, choose a larger size"};
    plan.base = o.output;
    plan.sumPath = o.output + ".checksum";
    plan.saveChecksum = o.saveChecksum;
    for (uint64_t i = plan.count + 1; entry_exists(chunk_name(o.output, i)); ++i)
        plan.stale.push_back(chunk_name(o.output, i));
    if (!o.saveChecksum && entry_exists(plan.sumPath))
        plan.stale.push_back(plan.sumPath);
    return plan;
}

// The outputs of the plan checked, and the existing ones agreed to, before anything is written.
// Their names: the chunks in order, then the checksum file when one is saved.
OutputPlan prepare_split(const SplitPlan &plan, const InputFile &in)
{
    std::vector<std::string> targets;
    for (uint64_t i = 1; i <= plan.count; ++i)
        targets.push_back(chunk_name(plan.base, i));
    if (plan.saveChecksum)
        targets.push_back(plan.sumPath);
    OutputPlan outputs(std::move(targets), plan.stale,
                       {source_input(in, "is the input itself; choose another output name")});
    outputs.confirm(kSplitJoinName);
    return outputs;
}

// The chunks in temporary outputs, and their sums when a checksum file is wanted.
struct CopiedChunks {
    std::vector<std::unique_ptr<TempOutput>> outs;
    std::vector<ChecksumEntry> entries;
    Sums whole{0, 1, 0};
};

CopiedChunks copy_chunks_of(const InputFile &in, const SplitOptions &o, const SplitPlan &plan,
                            const OutputPlan &outputs, Progress &progress)
{
    const uint64_t count = plan.count, size = plan.size;
    const std::vector<std::string> &targets = outputs.targets();
    auto park = [&](TempOutput &out) {
        if (count > kChunksKeptOpen)
            out.close_file();
    };
    CopiedChunks made;
    SumState whole; // only for odd chunk sizes, whose chunk sums cannot be combined
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = i * o.chunkSize;
        const uint64_t len = std::min(o.chunkSize, size - offset);
        made.outs.push_back(outputs.create(targets[i]));
        TempOutput &out = *made.outs.back();
        auto copy = [&] {
            copy_range(in, offset, len, out.fd(), targets[i], 0, [&](uint64_t n) { progress.add(n); });
        };
        if (!o.saveChecksum && i + 1 < count) {
            // Two chunks at a time: writes to two files do not wait for each other's file lock.
            const uint64_t nextLen = std::min(o.chunkSize, size - offset - len);
            made.outs.push_back(outputs.create(targets[i + 1]));
            TempOutput &next = *made.outs.back();
            run_alongside(
                [&] { copy_range(in, offset + len, nextLen, next.fd(), targets[i + 1], 0, [](uint64_t) {}); },
                copy);
            progress.add(nextLen);
            park(next);
            ++i;
        } else if (!o.saveChecksum) {
            copy();
        } else if (o.chunkSize % 2 == 0) {
            // Even chunks end on a Fletcher-32 word, so the whole file's sums follow from the
            // chunks' sums, which are read while the kernel copies the chunk.
            const Sums chunk = run_alongside([&] { return sum_range(in, offset, len, nullptr); }, copy);
            made.whole = combine_sums(made.whole, chunk);
            made.entries.push_back({file_name_part(targets[i]), chunk});
        } else {
            copy();
            SumState chunk;
            read_windows(in, offset, len, [&](const uint8_t *data, size_t n) {
                chunk.update(data, n);
                whole.update(data, n);
            });
            made.entries.push_back({file_name_part(targets[i]), chunk.result()});
            made.whole = whole.result();
        }
        park(out);
    }
    return made;
}

} // namespace

int split_file(const SplitOptions &o)
{
    InputFile in(o.input);
    const SplitPlan plan = plan_split(o, in.size());
    const OutputPlan outputs = prepare_split(plan, in);

    Progress progress(kSplitJoinName, plan.size);
    CopiedChunks made = copy_chunks_of(in, o, plan, outputs, progress);
    // Chunks and sums of an input rewritten meanwhile would not belong together.
    in.check_unchanged();
    if (o.saveChecksum) {
        made.entries.insert(made.entries.begin(), {relative_to_folder_of(o.input, plan.sumPath), made.whole});
        made.outs.push_back(outputs.create(plan.sumPath));
        write_text(made.outs.back()->fd(), plan.sumPath, format_checksum_entries(made.entries));
    }
    // All or nothing: a split that fails here leaves no chunk of its own and keeps any file that
    // appeared meanwhile. The checksum file comes last, so a set that has one is complete.
    std::vector<TempOutput *> order;
    for (auto &out : made.outs)
        order.push_back(out.get());
    commit_all(order, plan.stale);
    const double secs = progress.finish();

    const uint64_t count = plan.count;
    const std::vector<std::string> &targets = outputs.targets();
    std::printf("%s: split %s (%s) into %llu chunk%s, %s to %s, in %.2f s (%s)%s\n", kSplitJoinName.c_str(),
                printable(o.input).c_str(), format_bytes(plan.size).c_str(),
                static_cast<unsigned long long>(count), count == 1 ? "" : "s",
                printable(targets.front()).c_str(), printable(targets[count - 1]).c_str(), secs,
                format_rate(plan.size, secs).c_str(),
                o.saveChecksum ? (", checksums in " + printable(plan.sumPath)).c_str() : "");
    return kExitOk;
}

} // namespace quarnel
