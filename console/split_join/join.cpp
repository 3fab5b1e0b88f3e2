#include "console/checksum_file/checksum_file.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/cli/test_pause.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/outputs/leftovers.h"
#include "console/outputs/output_plan.h"
#include "console/recovery/join_damage.h"
#include "console/split_join/chunk_set.h"
#include "console/split_join/split_join.h"
#include "console/sums/digests_in_order.h"
#include "console/sums/in_parallel.h"
#include "console/sums/sum_file.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <memory>
#include <optional>

namespace quarnel {

namespace {

// The entries of the set's checksum file, matched to the chunks found; a join needs the sums of
// every file.
ChunkSums listed_sums(const std::vector<Chunk> &chunks, const std::string &base, const InputFile &sumFile)
{
    const std::string &sumPath = sumFile.path();
    const ParsedChecksums parsed = read_checksum_file(sumFile);
    if (!parsed.error.empty())
        throw ToolError{kExitChecksumFile, shown_name(sumPath) + ": " + parsed.error};
    if (parsed.entries.empty())
        throw ToolError{kExitChecksumFile, shown_name(sumPath) + ": lists no files"};
    for (const ChecksumEntry &e : parsed.entries)
        if ((e.facts & sum_facts()) != sum_facts())
            throw ToolError{kExitChecksumFile, shown_name(sumPath) + ": " + shown_name(e.name) +
                                                   ": a join needs the " + sum_fact_names() +
                                                   " of every file"};
    return match_chunk_entries(parsed.entries, chunks, base, sumPath);
}

// Each chunk read again against its entry: "<path> (short)", "(too long)" or "(changed)" for
// those that differ, in order.
std::vector<std::string> chunks_that_differ(const std::vector<Chunk> &chunks, const std::vector<Sums> &listed)
{
    uint64_t total = 0;
    bool digests = false;
    for (size_t i = 0; i < chunks.size(); ++i) {
        total += chunks[i].size;
        digests = digests || listed[i].digest_set() != 0;
    }
    std::vector<std::string> bad(chunks.size());
    Progress progress("verifying", total);
    std::mutex mutex;
    // With digests, two chunks are read side by side, one reader each.
    for_each_in_parallel(chunks.size(), digests ? 2 : 1, [&](size_t i) {
        const Sums &want = listed[i];
        const InputFile in = reopen_chunk(chunks[i]);
        if (in.size() != want.size) {
            bad[i] = chunks[i].path + (in.size() < want.size ? " (short)" : " (too long)");
            return;
        }
        Sums got;
        if (!digests) {
            got = sum_file(in, &progress);
        } else {
            got = sum_in_order(in, want.digest_set(), [&](uint64_t n) {
                std::lock_guard lock(mutex);
                progress.add(n);
            });
        }
        if (!fact_differences(got, want, facts_of(want)).empty())
            bad[i] = chunks[i].path + " (changed)";
    });
    progress.finish();
    std::erase(bad, std::string());
    return bad;
}

// "chunk x.002 (changed) does not match ...": up to ten of them named, each with what is wrong.
std::string chunks_refused(const std::vector<std::string> &bad, const std::string &sumPath)
{
    std::string list;
    for (size_t i = 0; i < bad.size() && i < 10; ++i) {
        // The name shown, then what is wrong with it.
        const size_t note = bad[i].rfind(" (");
        list += (i ? ", " : "") + shown_name(bad[i].substr(0, note)) + bad[i].substr(note);
    }
    if (bad.size() > 10)
        list += " and " + std::to_string(bad.size() - 10) + " more";
    return (bad.size() > 1 ? "chunks " : "chunk ") + list + (bad.size() > 1 ? " do" : " does") +
           " not match " + shown_name(sumPath) + "; nothing written";
}

// Every chunk against its entry, before anything is written. Returns the whole file's sums.
Sums verify_chunks(const std::vector<Chunk> &chunks, const std::string &base, const InputFile &sumFile)
{
    const ChunkSums sums = listed_sums(chunks, base, sumFile);
    // The whole file's digests from the chunks read in order, beside the chunks' own: the set
    // is known to give the whole file before anything is written.
    std::optional<DigestsInOrder> wholeDigests;
    if (sums.whole.digest_set())
        wholeDigests.emplace(sums.whole.digest_set(), [&](const DigestsInOrder::Feed &feed) {
            for (const Chunk &c : chunks) {
                const InputFile in = reopen_chunk(c);
                read_windows(in, 0, std::min(in.size(), c.size), feed);
            }
        });
    const std::vector<std::string> bad = chunks_that_differ(chunks, sums.chunks);
    // A bad chunk is named; a whole file that the good chunks do not give is said.
    if (!bad.empty())
        throw ToolError{kExitVerify, chunks_refused(bad, sumFile.path())};
    if (wholeDigests &&
        !fact_differences(wholeDigests->finish(), sums.whole, facts_of(sums.whole) & ~sum_facts()).empty())
        throw ToolError{kExitVerify, "the chunks joined do not match the whole file's digests in " +
                                         shown_name(sumFile.path()) + "; nothing written"};
    return sums.whole;
}

// The joined file's plan: no chunk, no checksum file, and no name that the next join would take
// for a member of the set.
OutputPlan plan_joined_file(const std::string &output, const std::string &base,
                            const std::vector<Chunk> &chunks, const std::string &sumPath,
                            const InputFile *sumFile)
{
    std::vector<KeptInput> inputs;
    for (const Chunk &c : chunks)
        inputs.push_back({c.path, c.id, "is one of the chunks; choose another output", c.mode, c.group});
    inputs.push_back({sumPath, sumFile ? std::optional(sumFile->id()) : std::nullopt,
                      "is the checksum file; choose another output"});
    OutputPlan plan({output}, {}, inputs);
    // A file named like a later chunk (or the checksum file) would be taken into the set by the
    // next join.
    if (is_member_of_set(output, base))
        throw ToolError{kExitUsage, shown_name(output) + ": is named as a member of the set " +
                                        shown_name(chunk_name(base, 1)) +
                                        " belongs to, which a later join would take in; choose "
                                        "another output"};
    return plan;
}

// The chunks copied into the planned output, which is read back against the whole file's sums
// when there are some, then put in place. Returns the bytes joined.
uint64_t write_joined_file(const std::vector<Chunk> &chunks, const OutputPlan &plan,
                           const std::string &output, const std::optional<Sums> &whole,
                           const std::string &sumPath)
{
    uint64_t total = 0;
    for (const Chunk &c : chunks)
        total += c.size;
    const std::unique_ptr<TempOutput> out = plan.create(output);
    Progress progress("joining", total);
    copy_chunks(chunks, out->fd(), output, [&](uint64_t n) { progress.add(n); });
    if (whole) {
        // What was written, read back, against the whole file's sums (its digests were held
        // against the chunks' bytes before writing).
        test_pause("join-written");
        Progress check("checking", total);
        const Sums got = sum_file(InputFile(output, out->fd()), &check);
        check.finish();
        if (!fact_differences(got, *whole, sum_facts()).empty())
            throw ToolError{kExitVerify, shown_name(output) +
                                             ": the joined file does not match the sums in " +
                                             shown_name(sumPath) + "; nothing written"};
    }
    out->commit();
    progress.finish();
    return total;
}

} // namespace

int join_chunks(const JoinOptions &o)
{
    // The rate counts the whole run: checking the chunks and reading the joined file back too.
    const auto started = std::chrono::steady_clock::now();
    const std::string base = strip_001(o.firstChunk);
    // What a killed split of this set left (its old files moved aside, its unfinished chunks).
    remove_leftovers(folder_part(base), file_name_part(chunk_name(base, 1)));
    // The front end passes the first chunk itself as the output by default.
    const std::string output = strip_001(o.output);
    // With the set's recovery data beside it, missing and damaged chunks are rebuilt.
    if (par2::has_recovery_set(base))
        if (const std::optional<int> status = par2::join_through_damage(base, output, is_member_of_set(output, base)))
            return *status;
    const std::vector<Chunk> chunks = find_chunks(base);
    test_pause("join-listed");
    const std::string sumPath = set_checksum_path(base);

    // Opened now, so that the output is checked against the file that is verified.
    std::unique_ptr<InputFile> sumFile;
    if (entry_exists(sumPath))
        sumFile = std::make_unique<InputFile>(sumPath, kExitChecksumFile);
    OutputPlan plan = plan_joined_file(output, base, chunks, sumPath, sumFile.get());
    std::optional<Sums> whole;
    if (sumFile)
        whole = verify_chunks(chunks, base, *sumFile);
    plan.confirm(kSplitJoinName);
    const uint64_t total = write_joined_file(chunks, plan, output, whole, sumPath);

    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string verified = whole ? ", verified against " + shown_name(sumPath) : "";
    print_out(kSplitJoinName + ": joined " + count_of(chunks.size(), "chunk") + " into " +
              shown_name(output) + " (" + format_bytes(total) + ")" +
              format_text(" in %.2f s (%s)", secs, format_rate(total, secs).c_str()) + verified + "\n");
    return kExitOk;
}

} // namespace quarnel
