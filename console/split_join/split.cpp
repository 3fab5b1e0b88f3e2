#include "console/checksum_file/checksum_file.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/cli/test_pause.h"
#include "console/cli/threads.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/files/set_members.h"
#include "console/outputs/output_plan.h"
#include "console/recovery/split_recovery.h"
#include "console/split_join/chunk_set.h"
#include "console/split_join/split_join.h"
#include "console/sums/digests_in_order.h"
#include "console/sums/sum_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quarnel {

namespace {

// Every chunk is kept under a temporary name until all are complete; this bounds that list.
constexpr uint64_t kMaxChunks = 1000000;
// Up to this many chunks keep their descriptors (and stay unnamed) until they are put in place.
constexpr uint64_t kChunksKeptOpen = 256;
// The tests' pause point "split-32-chunks-written" comes once this many chunks are written.
constexpr uint64_t kPauseAfterChunks = 32;

// What a split makes, from the options and the input's size alone.
struct SplitPlan {
    uint64_t size = 0;
    uint64_t count = 0; // chunks
    std::string base;   // of the chunk names
    std::string sumPath;
    bool saveChecksum = false;
    std::string wholeName; // the input, as the checksum file names it
    // Chunks of an earlier, longer split would be joined with the new ones, and an old checksum
    // file would fail the new set: both belong to the set being replaced.
    std::vector<std::string> stale;
    std::optional<par2::SplitRecovery> recovery; // --recovery: the PAR2 set beside the chunks
};

SplitPlan plan_split(const SplitOptions &o, const InputFile &in)
{
    // The chunks are named OUTPUT.001, ...: a folder there ("dir/", ".", "..") would give hidden
    // files or files in another folder than meant, a device would take every name.
    const std::string outputName = file_name_part(o.output);
    if (is_device_name(o.output))
        throw ToolError{kExitOutput, shown_name(o.output) + ": is a device; give the chunks a file name"};
    if (outputName.empty() || outputName == "." || outputName == ".." || look_up(o.output).folder)
        throw ToolError{kExitOutput, shown_name(o.output) + ": is a folder; give the chunks a file name"};
    SplitPlan plan;
    plan.size = in.size();
    // An empty file still gives one (empty) chunk, so that joining restores it.
    plan.count = plan.size == 0 ? 1 : (plan.size - 1) / o.chunkSize + 1;
    if (plan.count > kMaxChunks)
        throw ToolError{kExitUsage, "a chunk size of " + count_of(o.chunkSize, "byte") + " would make " +
                                        std::to_string(plan.count) + " chunks; at most " +
                                        std::to_string(kMaxChunks) +
                                        " are made at once, choose a larger size"};
    plan.base = o.output;
    plan.sumPath = set_checksum_path(o.output);
    plan.saveChecksum = o.saveChecksum;
    // The checksum file names the input by its file name alone: the join needs no more, and
    // --check looks for it beside the chunks, wherever the set is moved. A name that the join
    // would take for a member of the set gets the input's folders too, where it has some.
    if (o.saveChecksum) {
        const auto member = [&](const std::string &name) {
            return is_chunk_name(name, outputName) || same_name(name, file_name_part(plan.sumPath));
        };
        plan.wholeName = file_name_part(in.path());
        if (member(plan.wholeName))
            plan.wholeName = name_from_folder_of(in, plan.sumPath);
        if (member(normal_name(plan.wholeName)))
            throw ToolError{kExitUsage, shown_name(in.path()) + ": named like a chunk of the set " +
                                            shown_name(chunk_name(o.output, 1)) +
                                            " begins, it could not be told from the chunks; choose "
                                            "another output name"};
    }
    // Every old chunk past the new set that a join would see, gaps that a killed run left
    // included (the join's own rule).
    for (const uint64_t i : chunks_after(o.output, plan.count))
        plan.stale.push_back(chunk_name(o.output, i));
    if (!o.saveChecksum && entry_exists(plan.sumPath))
        plan.stale.push_back(plan.sumPath);
    // An old recovery set describes the old chunks: it goes with them, as far as the new one
    // does not take its names.
    if (o.recoveryPercent)
        plan.recovery = par2::plan_split_recovery(o.output, plan.size, o.chunkSize, o.recoveryPercent);
    for (const std::string &old : par2::old_recovery_files(o.output, plan.recovery ? plan.recovery->paths
                                                                                      : std::vector<std::string>()))
        plan.stale.push_back(old);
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
    if (plan.recovery)
        targets.insert(targets.end(), plan.recovery->paths.begin(), plan.recovery->paths.end());
    OutputPlan outputs(std::move(targets), plan.stale,
                       {source_input(in, "is the input itself; choose another output name")});
    outputs.confirm(kSplitJoinName);
    return outputs;
}

// The chunks in temporary outputs, and their sums when a checksum file is wanted.
struct CopiedChunks {
    std::vector<std::unique_ptr<TempOutput>> outs;
    std::vector<ChecksumEntry> entries;
    Sums whole;
};

// Written for every file of the set beside the sums: anyone can check it, with common tools.
constexpr DigestSet kSetDigests = kWrittenDigests;

// A chunk's sums read by the thread that copies it (its bytes are still in the cache); both
// threads copy already, so one reader each.
Sums chunk_sums(const InputFile &in, uint64_t offset, uint64_t len, const ReadBuffer &buffer)
{
    return sum_range(in, offset, len, nullptr, SumSlicing{SumSlicing{}.slice, UINT64_MAX}, &buffer, kSetDigests);
}

// Odd chunk sizes: the whole file's sums cannot be combined from the chunks' (a Fletcher-32 word
// would straddle two), so one thread copies each chunk and then sums it into both.
CopiedChunks copy_odd_chunks(const InputFile &in, const SplitOptions &o, const SplitPlan &plan,
                             const OutputPlan &outputs, Progress &progress)
{
    const std::vector<std::string> &targets = outputs.targets();
    const ReadBuffer buffer;
    CopiedChunks made;
    SumState whole(nullptr, kSetDigests);
    for (uint64_t i = 0; i < plan.count; ++i) {
        const uint64_t offset = i * o.chunkSize;
        const uint64_t len = std::min(o.chunkSize, plan.size - offset);
        made.outs.push_back(outputs.create(targets[i]));
        TempOutput &out = *made.outs.back();
        copy_range(in, offset, len, out.fd(), targets[i], 0, [&](uint64_t n) { progress.add(n); });
        SumState chunk(nullptr, kSetDigests);
        read_windows(
            in, offset, len,
            [&](const uint8_t *data, size_t n) {
                chunk.update(data, n);
                whole.update(data, n);
            },
            &buffer);
        made.entries.push_back({file_name_part(targets[i]), chunk.result()});
        if (plan.count > kChunksKeptOpen)
            out.close_file();
    }
    made.whole = whole.result();
    return made;
}

// What the two copying threads share: the count of the next chunk, the progress line, and making
// and parking outputs, under one mutex. Each thread copies its chunk inside the kernel and, for
// a checksum file, reads the chunk's sums right after (even chunk sizes: the whole file's sums
// follow from the chunks').
class ChunkCopying {
public:
    ChunkCopying(const InputFile &in, const SplitOptions &o, const SplitPlan &plan,
                 const OutputPlan &outputs, Progress &progress, CopiedChunks &made, std::vector<Sums> &sums)
        : in_(in), o_(o), plan_(plan), outputs_(outputs), progress_(progress), made_(made), sums_(sums)
    {
        made_.outs.resize(plan.count);
    }

    // One thread's part: chunks until none is left or one failed (which stops the other too).
    void work()
    {
        const std::optional<ReadBuffer> buffer = own_if_memory_allows<ReadBuffer>();
        if (!buffer)
            return; // the other thread takes the chunks
        uint64_t i;
        while (TempOutput *out = take(i)) {
            try {
                copy(i, *out, *buffer);
                copied(*out);
            } catch (...) {
                std::lock_guard lock(mutex_);
                stop_ = true;
                throw;
            }
        }
    }

    // Whether every chunk was taken by a thread (none is left when one had no memory to work).
    bool all_taken() const { return next_ == plan_.count; }

private:
    // The next chunk's number and its output; none when there is no more to do.
    TempOutput *take(uint64_t &i)
    {
        std::lock_guard lock(mutex_);
        if (stop_ || next_ == plan_.count)
            return nullptr;
        i = next_++;
        made_.outs[i] = outputs_.create(outputs_.targets()[i]);
        return made_.outs[i].get();
    }

    void copy(uint64_t i, TempOutput &out, const ReadBuffer &buffer)
    {
        const uint64_t offset = i * o_.chunkSize;
        const uint64_t len = std::min(o_.chunkSize, plan_.size - offset);
        copy_range(in_, offset, len, out.fd(), outputs_.targets()[i], 0, [&](uint64_t n) {
            std::lock_guard lock(mutex_);
            progress_.add(n);
        });
        if (o_.saveChecksum)
            sums_[i] = chunk_sums(in_, offset, len, buffer);
    }

    // A chunk is done: parked without a descriptor when there are many.
    void copied(TempOutput &out)
    {
        std::lock_guard lock(mutex_);
        if (plan_.count > kChunksKeptOpen)
            out.close_file();
        if (++written_ == kPauseAfterChunks && plan_.count > written_)
            test_pause("split-32-chunks-written");
    }

    const InputFile &in_;
    const SplitOptions &o_;
    const SplitPlan &plan_;
    const OutputPlan &outputs_;
    Progress &progress_;
    CopiedChunks &made_;
    std::vector<Sums> &sums_;
    std::mutex mutex_;
    uint64_t next_ = 0;
    uint64_t written_ = 0; // chunks copied so far, for the tests' pause point
    bool stop_ = false;
};

// Two threads take the chunks in turn from a common count (ChunkCopying). Writes to two files do
// not wait for each other's file lock, and neither thread waits for the other until the last
// chunk.
CopiedChunks copy_chunks_of(const InputFile &in, const SplitOptions &o, const SplitPlan &plan,
                            const OutputPlan &outputs, Progress &progress)
{
    if (o.saveChecksum && o.chunkSize % 2 != 0)
        return copy_odd_chunks(in, o, plan, outputs, progress);
    CopiedChunks made;
    std::vector<Sums> sums(o.saveChecksum ? plan.count : 0);
    // The whole file's digests, which no chunk's give: one pass in order beside the two that copy.
    std::optional<DigestsInOrder> wholeDigests;
    if (o.saveChecksum)
        wholeDigests.emplace(kSetDigests, [&](const DigestsInOrder::Feed &feed) {
            read_windows(in, 0, in.size(), feed);
        });
    ChunkCopying copying(in, o, plan, outputs, progress, made, sums);
    // (A thread for each chunk cost more than small chunks take to copy.)
    run_on_two_threads("a second copying thread", [&] { copying.work(); });
    if (!copying.all_taken())
        throw std::bad_alloc(); // neither thread had memory for its buffer
    for (uint64_t i = 0; i < sums.size(); ++i) {
        made.entries.push_back({file_name_part(outputs.targets()[i]), sums[i]});
        made.whole = combine_sums(made.whole, sums[i]);
    }
    if (wholeDigests)
        made.whole.digests = wholeDigests->finish().digests;
    return made;
}

} // namespace

int split_file(const SplitOptions &o)
{
    InputFile in(o.input);
    const SplitPlan plan = plan_split(o, in);
    const OutputPlan outputs = prepare_split(plan, in);

    // The recovery set is made from the input beside the copying, and put in place before the
    // chunks.
    std::vector<std::unique_ptr<TempOutput>> recoveryOuts;
    std::optional<par2::SplitRecoveryWork> recovery;
    if (plan.recovery) {
        std::vector<TempOutput *> outs;
        for (const std::string &path : plan.recovery->paths)
            outs.push_back(recoveryOuts.emplace_back(outputs.create(path)).get());
        recovery.emplace(*plan.recovery, in, o.chunkSize,
                         std::vector(outputs.targets().begin(), outputs.targets().begin() + plan.count), outs);
    }
    Progress progress(kSplitJoinName, plan.size);
    CopiedChunks made = copy_chunks_of(in, o, plan, outputs, progress);
    // Chunks and sums of an input rewritten meanwhile would not belong together.
    in.check_unchanged();
    std::vector<TempOutput *> order;
    if (o.saveChecksum) {
        made.entries.insert(made.entries.begin(), {portable_name(plan.wholeName), made.whole});
        made.outs.push_back(outputs.create(plan.sumPath));
        write_text(made.outs.back()->fd(), plan.sumPath, format_checksum_entries(made.entries));
        order.push_back(made.outs.back().get());
    }
    if (recovery) {
        recovery->finish();
        in.check_unchanged();
        for (auto it = recoveryOuts.rbegin(); it != recoveryOuts.rend(); ++it)
            order.insert(order.begin(), it->get());
    }
    // All or nothing, and the first chunk last: a join that finds it finds the whole set with
    // its checksum file; one that comes earlier finds no first chunk.
    for (uint64_t i = plan.count; i-- > 0;)
        order.push_back(made.outs[i].get());
    commit_set(order, plan.stale);
    const double secs = progress.finish();

    const std::vector<std::string> &targets = outputs.targets();
    const std::string chunks = plan.count == 1 ? shown_name(targets.front())
                                               : shown_name(targets.front()) + " to " +
                                                     shown_name(targets[plan.count - 1]);
    print_out(kSplitJoinName + ": split " + shown_name(o.input) + " (" + format_bytes(plan.size) +
              ") into " + count_of(plan.count, "chunk") + ", " + chunks +
              format_text(", in %.2f s (%s)", secs, format_rate(plan.size, secs).c_str()) +
              (o.saveChecksum ? ", checksums in " + shown_name(plan.sumPath) : "") +
              (plan.recovery ? par2::split_recovery_summary(*plan.recovery) : "") + "\n");
    return kExitOk;
}

} // namespace quarnel
