#include "console/common/checksum_file.h"
#include "console/common/sum_file.h"

#include <future>
#include "console/common/errors.h"
#include "console/common/file_io.h"
#include "console/common/paths.h"
#include "console/common/printable.h"
#include "console/common/progress.h"
#include "console/common/safe_output.h"
#include "console/pieceout/pieceout.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include <unistd.h>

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

void refuse_input(const std::string &output, const std::string &input)
{
    if (output == input || same_file(output, input))
        throw ToolError{kExitUsage, output + ": is the input itself; choose another output name"};
}

} // namespace

int split_file(const SplitOptions &o)
{
    InputFile in(o.input);
    if (o.output.back() == '/')
        throw ToolError{kExitOutput, o.output + ": is a folder; give the chunks a file name"};
    const uint64_t size = in.size();
    // An empty file still gives one (empty) chunk, so that joining restores it.
    const uint64_t count = size == 0 ? 1 : (size - 1) / o.chunkSize + 1;
    if (count > kMaxChunks)
        throw ToolError{kExitUsage, "a chunk size of " + std::to_string(o.chunkSize) +
                                        " bytes would make " + std::to_string(count) +
                                        " chunks; at most " + std::to_string(kMaxChunks) +
                                        " are made at once, choose a larger size"};

    std::vector<std::string> targets;
    for (uint64_t i = 1; i <= count; ++i)
        targets.push_back(chunk_name(o.output, i));
    const std::string sumPath = o.output + ".checksum";
    if (o.saveChecksum)
        targets.push_back(sumPath);

    // Chunks of an earlier, longer split would be joined with the new ones, and an old checksum
    // file would fail the new set: both belong to the set being replaced.
    std::vector<std::string> stale;
    for (uint64_t i = count + 1; entry_exists(chunk_name(o.output, i)); ++i)
        stale.push_back(chunk_name(o.output, i));
    if (!o.saveChecksum && entry_exists(sumPath))
        stale.push_back(sumPath);

    std::vector<std::string> existing;
    for (const std::string &t : targets) {
        refuse_input(t, o.input);
        refuse_folder(t);
        if (entry_exists(t))
            existing.push_back(t);
    }
    for (const std::string &s : stale) {
        refuse_input(s, o.input);
        refuse_folder(s);
        existing.push_back(s);
    }
    confirm_replace("pieceout", existing);
    const std::set<std::string> mayReplace(existing.begin(), existing.end());
    const mode_t mode = output_mode(in.mode());
    auto park = [&](TempOutput &out) {
        if (count > kChunksKeptOpen)
            out.close_file();
    };

    std::vector<std::unique_ptr<TempOutput>> outs;
    std::vector<ChecksumEntry> entries;
    SumState whole;  // only for odd chunk sizes, whose chunk sums cannot be combined
    Sums wholeSums{0, 1, 0};
    Progress progress("pieceout", size);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = i * o.chunkSize;
        const uint64_t len = std::min(o.chunkSize, size - offset);
        outs.push_back(std::make_unique<TempOutput>(targets[i], mode));
        TempOutput &out = *outs.back();
        auto copy = [&] {
            copy_range(in, offset, len, out.fd(), targets[i], 0, [&](uint64_t n) { progress.add(n); });
        };
        if (!o.saveChecksum && i + 1 < count) {
            // Two chunks at a time: writes to two files do not wait for each other's file lock.
            const uint64_t nextLen = std::min(o.chunkSize, size - offset - len);
            outs.push_back(std::make_unique<TempOutput>(targets[i + 1], mode));
            TempOutput &next = *outs.back();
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
            wholeSums = combine_sums(wholeSums, chunk);
            entries.push_back({file_name_part(targets[i]), chunk});
        } else {
            copy();
            SumState chunk;
            read_windows(in, offset, len, [&](const uint8_t *data, size_t n) {
                chunk.update(data, n);
                whole.update(data, n);
            });
            entries.push_back({file_name_part(targets[i]), chunk.result()});
            wholeSums = whole.result();
        }
        park(out);
    }
    // Chunks and sums of an input rewritten meanwhile would not belong together.
    in.check_unchanged();
    if (o.saveChecksum) {
        entries.insert(entries.begin(), {relative_to_folder_of(o.input, sumPath), wholeSums});
        outs.push_back(std::make_unique<TempOutput>(sumPath, mode));
        write_all(outs.back()->fd(), sumPath, format_checksum_entries(entries));
    }
    // All or nothing: a split that fails here leaves no chunk of its own and keeps any file that
    // appeared meanwhile. The checksum file comes last, so a set that has one is complete.
    std::vector<TempOutput *> order;
    for (auto &out : outs)
        order.push_back(out.get());
    commit_all(order, mayReplace, stale);
    const double secs = progress.finish();

    std::printf("pieceout: split %s (%s) into %llu chunk%s, %s to %s, in %.2f s (%s)%s\n",
                printable(o.input).c_str(), format_bytes(size).c_str(),
                static_cast<unsigned long long>(count), count == 1 ? "" : "s",
                printable(targets.front()).c_str(), printable(targets[count - 1]).c_str(), secs,
                format_rate(size, secs).c_str(),
                o.saveChecksum ? (", checksums in " + printable(sumPath)).c_str() : "");
    return kExitOk;
}

} // namespace quarnel
