#include "console/recovery/join_damage.h"

#include "common/console_tools.h"
#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/cli/tool_main.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/files/set_members.h"
#include "console/outputs/output_plan.h"
#include "console/par2/create.h"
#include "console/recovery/rebuild.h"
#include "console/recovery/repair.h"
#include "console/recovery/scan.h"
#include "console/sums/sum_file.h"

#include "console/cli/threads.h"
#include "console/sums/sums.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <chrono>
#include <map>
#include <memory>

namespace quarnel::par2 {

namespace {

std::string tool_name() { return std::string(console_tool_name(ConsoleTool::SplitJoin)); }

// The chunk number of `name` in the set of baseName, 0 when it is none.
uint64_t chunk_number(const std::string &name, const std::string &baseName)
{
    if (!is_chunk_name(name, baseName))
        return 0;
    return std::stoull(name.substr(baseName.size() + 1));
}

// Reads a file in order on a thread of its own as far as it is written, for its sums and
// digests: the joined file's check, beside the copying that writes it.
class ReadBehind {
public:
    ReadBehind(InputFile in, uint64_t total, DigestSet digests)
        : in_(std::move(in)), total_(total), state_(nullptr, digests)
    {
    }
    ~ReadBehind()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        moved_.notify_all();
    }
    ReadBehind(const ReadBehind &) = delete;
    ReadBehind &operator=(const ReadBehind &) = delete;

    void ready_up_to(uint64_t end)
    {
        {
            std::lock_guard lock(mutex_);
            ready_ = std::max(ready_, end);
        }
        moved_.notify_all();
    }
    // Once all is ready: waits for the reading and gives its sums.
    Sums finish()
    {
        reading_.finish();
        return state_.result();
    }

private:
    void read()
    {
        for (uint64_t at = 0; at < total_;) {
            uint64_t end;
            {
                std::unique_lock lock(mutex_);
                moved_.wait(lock, [&] { return stop_ || ready_ > at; });
                if (ready_ <= at)
                    return;
                end = std::min(ready_, at + (uint64_t(16) << 20));
            }
            read_windows(in_, at, end - at, [&](const uint8_t *data, size_t n) { state_.update(data, n); });
            at = end;
        }
    }
    InputFile in_;
    uint64_t total_;
    SumState state_;
    std::mutex mutex_;
    std::condition_variable moved_;
    uint64_t ready_ = 0;
    bool stop_ = false;
    // Last, so that it starts once the rest is made, and is waited for before the rest goes.
    WorkBeside reading_{"a thread to read the joined file back", [this] { read(); }};
};

} // namespace

bool has_recovery_set(const std::string &base) { return look_up(base + ".par2").found; }

// The set beside the chunks of `base`, with chunk i (from 0) its file order[i]; throws
// kExitChecksumFile when it cannot be used or does not list the chunks .001 to .N, each once.
RecoverySet chunks_recovery_set(const std::string &base, const std::string &setPath, std::vector<size_t> &order)
{
    std::vector<std::string> notes;
    RecoverySet set = read_recovery_set(setPath, notes);
    for (const std::string &n : notes)
        print_note(n);
    check_set_usable(set, setPath);
    const std::string baseName = file_name_part(base);
    order.assign(set.files.size(), 0);
    std::vector<bool> seen(set.files.size(), false);
    for (size_t f = 0; f < set.files.size(); ++f) {
        const uint64_t n = chunk_number(set.files[f].desc.name, baseName);
        if (n == 0 || n > set.files.size() || seen[n - 1])
            throw ToolError{kExitChecksumFile, shown_name(setPath) + ": lists " + shown_name(set.files[f].desc.name) +
                                                   ", which is not one of the chunks " +
                                                   shown_name(chunk_name(base, 1)) + " to " +
                                                   shown_name(chunk_name(base, set.files.size()))};
        seen[n - 1] = true;
        order[n - 1] = f;
    }
    return set;
}

std::optional<int> join_through_damage(const std::string &base, const std::string &output, bool outputIsMember)
{
    const auto started = std::chrono::steady_clock::now();
    const std::string setPath = base + ".par2", baseName = file_name_part(base);
    std::vector<size_t> order; // chunk i (from 0) is set.files[order[i]]
    std::optional<RecoverySet> read;
    try {
        read = chunks_recovery_set(base, setPath, order);
    } catch (const ToolError &e) {
        if (e.code != kExitChecksumFile)
            throw;
        // A set that cannot be used (damaged beyond reading, or not of these chunks) mends
        // nothing; the chunks may be whole.
        print_note(e.message + "; joining without it");
        return std::nullopt;
    }
    const RecoverySet &set = *read;
    if (const std::vector<uint64_t> later = chunks_after(base, set.files.size()); !later.empty())
        throw ToolError{kExitVerify, shown_name(chunk_name(base, later.front())) + ": not listed in " +
                                         shown_name(setPath) + "; remove or move it to join the listed chunks"};

    // The checksum file, when there is one, must describe the same chunks.
    const std::string sumPath = set_checksum_path(base);
    std::unique_ptr<InputFile> sumFile;
    std::optional<ChecksumEntry> whole;
    if (entry_exists(sumPath)) {
        sumFile = std::make_unique<InputFile>(sumPath, kExitChecksumFile);
        const ParsedChecksums parsed = read_checksum_file(*sumFile);
        if (!parsed.error.empty())
            throw ToolError{kExitChecksumFile, shown_name(sumPath) + ": " + parsed.error};
        // The chunks .001 to .N that the recovery set lists, and the whole file.
        const std::optional<ListedSet> listed = listed_set(parsed.entries, sumPath);
        bool same = listed && listed->chunks.size() == set.files.size();
        for (size_t i = 0; same && i < listed->numbers.size(); ++i)
            same = listed->numbers[i] == i + 1;
        if (!same)
            throw ToolError{kExitChecksumFile, shown_name(sumPath) + ": does not list the chunks that " +
                                                   shown_name(setPath) + " lists; nothing written"};
        whole = parsed.entries[listed->whole];
        for (size_t i = 0; i < listed->chunks.size(); ++i) {
            const ChecksumEntry &e = parsed.entries[listed->chunks[i]];
            if ((e.facts & size_fact()) && e.sums.size != set.files[order[i]].desc.length)
                throw ToolError{kExitChecksumFile, shown_name(sumPath) + " and " + shown_name(setPath) +
                                                       " give " + shown_name(e.name) +
                                                       " different sizes; nothing written"};
        }
    }

    const SetScan scan = [&] {
        uint64_t total = 0;
        for (const ListedFile &f : set.files)
            total += f.desc.length;
        Progress progress("scanning", total);
        SetScan s = scan_set(set, folder_part(setPath), [&](uint64_t n) { progress.add(n); });
        progress.finish();
        return s;
    }();

    // No output may replace a chunk, the checksum file or a file of the recovery set.
    std::vector<KeptInput> inputs;
    for (const ScannedFile &s : scan.files)
        inputs.push_back({s.path, s.in ? std::optional(s.in->id()) : std::nullopt,
                          "is one of the chunks; choose another output", s.in ? s.in->mode() : mode_t(07777),
                          s.in ? s.in->group() : 0});
    inputs.push_back({sumPath, sumFile ? std::optional(sumFile->id()) : std::nullopt,
                      "is the checksum file; choose another output"});
    for (const std::string &v : set.volumes) {
        const EntryInfo e = look_up(v);
        inputs.push_back({v, e.found ? std::optional(e.id) : std::nullopt,
                          "is a file of the recovery set; choose another output"});
    }
    OutputPlan plan({output}, {}, inputs);
    if (outputIsMember)
        throw ToolError{kExitUsage, shown_name(output) + ": is named as a member of the set " +
                                        shown_name(chunk_name(base, 1)) +
                                        " belongs to, which a later join would take in; choose another output"};

    std::vector<size_t> bad; // chunk numbers (from 1) missing or damaged
    bool damaged = false;
    for (size_t i = 0; i < order.size(); ++i)
        if (scan.files[order[i]].health != FileHealth::Whole) {
            bad.push_back(i + 1);
            damaged = damaged || scan.files[order[i]].health == FileHealth::Damaged;
        }
    if (!scan.repairable()) {
        std::vector<std::string> names;
        for (const size_t n : bad)
            names.push_back(chunk_name(base, n));
        throw ToolError{damaged ? kExitVerify : kExitInput,
                        (bad.size() > 1 ? "chunks " : "chunk ") + name_list(names) + " missing or damaged, and " +
                            shown_name(setPath) + " cannot rebuild them: " +
                            shortfall(scan.missingSlices, scan.recoverySlices) + "; nothing written"};
    }
    plan.confirm(tool_name());

    // Where each file of the set starts in the joined file.
    std::vector<uint64_t> start(set.files.size());
    uint64_t total = 0;
    for (const size_t f : order) {
        start[f] = total;
        total += set.files[f].desc.length;
    }
    const std::unique_ptr<TempOutput> out = plan.create(output);
    // The whole slices are copied on a thread of their own while the lost ones are rebuilt (they
    // are other bytes of the joined file), and the joined file is read back behind both, as far
    // as its slices are done without a gap, for every fact the checksum file gives of it.
    struct Spot {
        size_t file;
        uint32_t slice;
        uint64_t at, length; // in the joined file
    };
    std::vector<Spot> spots; // the slices in the joined file's order
    for (const size_t f : order)
        for (uint32_t k = 0; k < scan.files[f].goodSlices.size(); ++k) {
            const uint64_t at = uint64_t(k) * set.sliceSize;
            spots.push_back({f, k, start[f] + at, std::min(set.sliceSize, set.files[f].desc.length - at)});
        }
    std::optional<ReadBehind> check;
    if (whole)
        check.emplace(InputFile(output, out->fd()), total, digests_needed(whole->facts));
    std::mutex doneMutex;
    std::vector<bool> done(spots.size(), false);
    size_t prefix = 0;
    auto mark_done = [&](size_t i) {
        std::lock_guard lock(doneMutex);
        done[i] = true;
        while (prefix < spots.size() && done[prefix])
            ++prefix;
        if (check)
            check->ready_up_to(prefix == spots.size() ? total : spots[prefix].at);
    };
    Progress progress("joining", total);
    std::atomic<bool> stopCopying{false};
    std::exception_ptr copyError;
    auto copy_whole_slices = [&] {
        try {
            for (size_t i = 0; i < spots.size() && !stopCopying; ++i) {
                const ScannedFile &sf = scan.files[spots[i].file];
                if (!sf.goodSlices[spots[i].slice])
                    continue;
                copy_range(*sf.in, spots[i].at - start[spots[i].file], spots[i].length, out->fd(), output, spots[i].at,
                           [&](uint64_t b) { progress.add(b); });
                mark_done(i);
            }
        } catch (...) {
            copyError = std::current_exception();
        }
    };
    {
        std::optional<std::thread> copier = try_start_thread("a thread to copy the whole slices", copy_whole_slices);
        struct JoinCopier {
            std::optional<std::thread> &thread;
            std::atomic<bool> &stop;
            ~JoinCopier()
            {
                if (thread) {
                    stop = true;
                    thread->join();
                }
            }
        } joinAtEnd{copier, stopCopying};
        const std::vector<LostSlice> lost = lost_slices(scan);
        rebuild_lost(
            set, scan, lost,
            [&](size_t k, uint64_t from, const uint8_t *data, size_t len) {
                const LostSlice &l = lost[k];
                const uint64_t at = uint64_t(l.slice) * set.sliceSize + from;
                const uint64_t end = std::min(set.files[l.file].desc.length, at + len);
                if (at < end)
                    write_at(out->fd(), output, start[l.file] + at, data, size_t(end - at));
            },
            [](uint64_t) {});
        if (copier) {
            copier->join();
            copier.reset();
        } else {
            copy_whole_slices();
        }
        if (copyError)
            std::rethrow_exception(copyError);
        for (size_t i = 0; i < spots.size(); ++i)
            if (!scan.files[spots[i].file].goodSlices[spots[i].slice])
                mark_done(i);
    }
    for (const ScannedFile &s : scan.files)
        if (s.in)
            s.in->check_unchanged();
    if (check) {
        check->ready_up_to(total);
        const Sums got = check->finish();
        check.reset(); // its handle on the joined file would keep Windows from renaming it
        if (!fact_differences(got, whole->sums, whole->facts).empty())
            throw ToolError{kExitVerify, shown_name(output) + ": the joined file does not match " +
                                             shown_name(sumPath) + "; nothing written"};
    }
    progress.finish();
    out->commit();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    print_out(tool_name() + ": joined " + count_of(set.files.size(), "chunk") + " into " + shown_name(output) + " (" +
              format_bytes(total) + ")" + format_text(" in %.2f s (%s)", secs, format_rate(total, secs).c_str()) +
              (bad.empty() ? std::string()
                           : ", rebuilt " + std::to_string(bad.size()) + " of " +
                                 count_of(set.files.size(), "chunk") + " from " + shown_name(setPath)) +
              (whole ? ", verified against " + shown_name(sumPath) : std::string()) + "\n");
    return kExitOk;
}

} // namespace quarnel::par2
