#include "console/checksum/checksum.h"

#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/files/set_members.h"
#include "console/recovery/repair.h"
#include "console/sums/digests_in_order.h"
#include "console/sums/in_parallel.h"
#include "console/sums/sum_file.h"

#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>

namespace quarnel {

namespace {

enum class Outcome { Ok, Failed, Missing, Unreadable, NotHere, NotListed };
// As a file's line says them, by Outcome.
constexpr std::string_view kOutcomeWords[] = {"OK", "FAILED", "MISSING", "UNREADABLE", "NOT HERE", "NOT LISTED"};

struct Checked {
    Outcome outcome;
    std::string detail; // what differs, or why it could not be read
};

// A digest that this build cannot compute (BLAKE2b on Windows), named; "" when all can be.
std::string missing_digest(FactSet facts)
{
    const auto rows = checksum_facts();
    for (size_t row = 0; row < rows.size(); ++row)
        if ((facts & fact_bit(row)) && rows[row].digest && !make_digester(*rows[row].digest))
            return std::string(rows[row].tag) + " cannot be computed by this build";
    return {};
}

// The progress line, shared by the threads that check files side by side.
struct SharedProgress {
    Progress line;
    std::mutex mutex;
    void add(uint64_t n)
    {
        std::lock_guard lock(mutex);
        line.add(n);
    }
};

// The file's facts. Alone, the sums of a long file are read by two readers; side by side with
// another file (digests take the bytes in order), by one.
Sums facts_of_file(const InputFile &in, DigestSet digests, bool sideBySide, SharedProgress &progress)
{
    if (!sideBySide)
        return sum_file(in, &progress.line);
    return sum_in_order(in, digests, [&](uint64_t n) { progress.add(n); });
}

// Why a listed file that is not there cannot be there: a part of its name longer than its folder
// takes; "" when nothing tells.
std::string why_not_there(const std::string &path)
{
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && !is_separator(path[end]))
            continue;
        const std::string part = path.substr(0, end);
        if (const native::Error error = native::check_name_length(part); error.failed())
            return printable_text(error.text());
        if (end < path.size() && !entry_exists(part))
            break;
    }
    return {};
}

Checked check_one(const ChecksumEntry &e, const std::string &path, bool sideBySide, SharedProgress &progress)
{
    // sha256sum -c reads standard input for "-"; a file of that name is listed as "./-".
    if (e.name == "-")
        return {Outcome::Unreadable, "stands for standard input, which --check does not read; a file named - is listed as ./-"};
    if (!entry_exists(path)) {
        if (const std::string why = why_not_there(path); !why.empty())
            return {Outcome::Unreadable, why};
        return {Outcome::Missing, {}};
    }
    try {
        InputFile in(path);
        if (const std::string missing = missing_digest(e.facts); !missing.empty())
            return {Outcome::Unreadable, missing};
        std::string what;
        if ((e.facts & size_fact()) && in.size() != e.sums.size) {
            Sums found;
            found.size = in.size();
            what = fact_differences(found, e.sums, size_fact());
        } else {
            const Sums got = facts_of_file(in, digests_needed(e.facts), sideBySide, progress);
            in.check_unchanged();
            what = fact_differences(got, e.sums, e.facts);
        }
        return {what.empty() ? Outcome::Ok : Outcome::Failed, what};
    } catch (const ToolError &error) {
        if (error.code != kExitInput)
            throw;
        // The reason without the name it starts with.
        std::string reason = error.message;
        const std::string named = shown_name(path) + ": ";
        if (reason.compare(0, named.size(), named) == 0)
            reason.erase(0, named.size());
        return {Outcome::Unreadable, printable_text(reason)};
    }
}

ParsedChecksums read_list(const std::string &checkFile)
{
    ParsedChecksums parsed = read_checksum_file(InputFile(checkFile, kExitChecksumFile));
    if (!parsed.error.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": " + parsed.error};
    if (parsed.entries.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": lists no files"};
    return parsed;
}

// The lines of the files, printed in the list's order, each as soon as the ones before it are
// judged, and their count.
class Report {
public:
    Report(const std::vector<ChecksumEntry> &entries, SharedProgress &progress)
        : entries_(entries), progress_(progress), results_(entries.size())
    {
    }

    // Called with the progress's lock held.
    void judged(size_t i, Checked c)
    {
        results_[i] = std::move(c);
        for (; printed_ < results_.size() && results_[printed_]; ++printed_)
            print(entries_[printed_].name, *results_[printed_]);
    }
    // A chunk that is no entry of the list.
    void unlisted(const std::string &name, Checked c) { print(name, c); }

    // The summary line; the exit status.
    int finish(double secs)
    {
        print_out(kChecksumName + ": " + count_of(entries_.size(), "file") +
                  format_text(" checked in %.2f s: ", secs) + std::to_string(count(Outcome::Ok)) + " OK, " +
                  std::to_string(count(Outcome::Failed) + count(Outcome::NotListed)) + " FAILED, " +
                  std::to_string(count(Outcome::Missing) + count(Outcome::Unreadable)) + " MISSING or unreadable" +
                  (count(Outcome::NotHere) ? ", the whole file not here" : "") + "\n");
        if (count(Outcome::Failed) + count(Outcome::NotListed))
            return kExitVerify;
        return count(Outcome::Missing) + count(Outcome::Unreadable) ? kExitInput : kExitOk;
    }

private:
    void print(const std::string &name, const Checked &c)
    {
        progress_.line.finish(); // the progress line is redrawn below the result
        print_out(shown_name(name) + ": " + std::string(kOutcomeWords[size_t(c.outcome)]) +
                  (c.detail.empty() ? "" : " (" + c.detail + ")") + "\n");
        (void)standard_output_ok();
        ++counts_[size_t(c.outcome)];
    }
    size_t count(Outcome o) const { return counts_[size_t(o)]; }

    const std::vector<ChecksumEntry> &entries_;
    SharedProgress &progress_;
    std::vector<std::optional<Checked>> results_;
    size_t printed_ = 0;
    size_t counts_[std::size(kOutcomeWords)] = {};
};

// A split's set gives its whole file as the join would: the sums combined from the chunks' (read
// in order where a chunk of odd size leaves a Fletcher-32 word across two, or a chunk lists no
// sums), the digests from the chunks' bytes in order, read beside the checking of each file.
class WholeOfChunks {
public:
    WholeOfChunks(const ListedSet &set, const std::vector<ChecksumEntry> &entries, const std::string &folder)
        : set_(set), entries_(entries)
    {
        const FactSet wholeFacts = entries[set.whole].facts;
        for (size_t k = 0; k < set.chunks.size(); ++k) {
            const ChecksumEntry &chunk = entries[set.chunks[k]];
            const bool last = k + 1 == set.chunks.size();
            combinable_ = combinable_ && (chunk.facts & sum_facts()) == sum_facts() && (last || chunk.sums.size % 2 == 0);
            paths_.push_back(is_rooted(chunk.name) ? chunk.name : folder + chunk.name);
        }
        const DigestSet digests = digests_needed(wholeFacts);
        if (digests || ((wholeFacts & sum_facts()) && !combinable_))
            inOrder_.emplace(digests, [this](const DigestsInOrder::Feed &feed) {
                for (const std::string &path : paths_) {
                    const InputFile in(path);
                    read_windows(in, 0, in.size(), feed);
                }
            });
    }

    // What the chunks give that the whole file's entry does not list; "" when nothing. Only once
    // every chunk is judged as listed.
    std::string differences()
    {
        const ChecksumEntry &whole = entries_[set_.whole];
        Sums got;
        if (inOrder_) {
            got = inOrder_->finish();
        } else {
            for (const size_t chunk : set_.chunks)
                got = combine_sums(got, entries_[chunk].sums);
        }
        return fact_differences(got, whole.sums, whole.facts);
    }

private:
    const ListedSet &set_;
    const std::vector<ChecksumEntry> &entries_;
    std::vector<std::string> paths_;
    bool combinable_ = true;
    std::optional<DigestsInOrder> inOrder_;
};

// The whole file's line, once its chunks are judged: a set whose chunks are as listed yet do not
// give the whole file listed fails as the join fails it, whether the whole file is there or not.
Checked judge_whole(Checked own, bool chunksAsListed, WholeOfChunks &fromChunks)
{
    if (!chunksAsListed || (own.outcome != Outcome::Ok && own.outcome != Outcome::NotHere))
        return own;
    const std::string what = fromChunks.differences();
    if (what.empty())
        return own;
    return {Outcome::Failed, std::string(own.outcome == Outcome::NotHere ? "not here; " : "") +
                                 "its chunks joined give " + what};
}

// The chunks of the set on disk that its list leaves out, which a join would take in or refuse the
// set for: one past the listed ones (by the join's rule), or one whose number the list skips;
// a skipped one that is not there is missing from the set.
std::vector<std::pair<std::string, Checked>> unlisted_chunks(const ListedSet &set)
{
    std::vector<std::pair<std::string, Checked>> found;
    const std::string folder = folder_part(set.base);
    uint64_t next = 1;
    for (const uint64_t number : set.numbers) {
        for (; next < number; ++next) {
            const std::string path = chunk_name(set.base, next);
            if (entry_exists(path))
                found.push_back({file_name_part(path), {Outcome::NotListed, "a chunk of the set that the list skips; a join refuses the set"}});
            else
                found.push_back({file_name_part(path), {Outcome::Missing, "a chunk of the set that is not listed"}});
        }
        next = number + 1;
    }
    for (const uint64_t number : chunks_after(set.base, set.numbers.back()))
        found.push_back({file_name_part(chunk_name(set.base, number)),
                         {Outcome::NotListed, "a chunk of the set past the listed ones; a join refuses the set"}});
    return found;
}

} // namespace

int verify_listed_files(const std::string &checkFile)
{
    // A PAR2 set is one more kind of checksum file: its slice checksums say what is damaged.
    if (par2::is_recovery_file(checkFile))
        return par2::check_recovery_set(checkFile);
    const ParsedChecksums parsed = read_list(checkFile);
    const std::vector<ChecksumEntry> &entries = parsed.entries;
    // A split's set is judged by its chunks: the whole file is checked when it is there, and is
    // not needed (the set may have been moved, or the file given away).
    const std::optional<ListedSet> set = listed_set(entries, checkFile);
    uint64_t total = 0;
    bool digests = false;
    for (const ChecksumEntry &e : entries) {
        total += e.sums.size;
        digests = digests || digests_needed(e.facts) != 0;
    }
    SharedProgress progress{Progress("checking", total), {}};
    Report report(entries, progress);
    const std::string folder = folder_part(checkFile);
    std::optional<WholeOfChunks> wholeOfChunks;
    if (set)
        wholeOfChunks.emplace(*set, entries, folder);

    // With digests, two files are checked side by side; the whole file of a set waits for its
    // chunks.
    std::optional<Checked> whole;
    bool chunksAsListed = true;
    for_each_in_parallel(entries.size(), digests ? 2 : 1, [&](size_t i) {
        const ChecksumEntry &e = entries[i];
        // Names are relative to the checksum file's folder.
        Checked c = check_one(e, is_rooted(e.name) ? e.name : folder + e.name, digests, progress);
        std::lock_guard lock(progress.mutex);
        if (set && set->whole == i) {
            whole = c.outcome == Outcome::Missing
                        ? Checked{Outcome::NotHere, "the whole file of the split; its chunks are checked"}
                        : std::move(c);
            return;
        }
        chunksAsListed = chunksAsListed && c.outcome == Outcome::Ok;
        report.judged(i, std::move(c));
    });
    if (set) {
        const auto unlisted = unlisted_chunks(*set);
        report.judged(set->whole, judge_whole(*whole, chunksAsListed && unlisted.empty(), *wholeOfChunks));
        for (const auto &[name, c] : unlisted)
            report.unlisted(name, c);
    }
    return report.finish(progress.line.finish());
}

} // namespace quarnel
