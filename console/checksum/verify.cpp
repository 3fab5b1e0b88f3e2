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
#include "console/sums/in_parallel.h"
#include "console/sums/sum_file.h"

#include <mutex>
#include <optional>

namespace quarnel {

namespace {

enum class Outcome { Ok, Failed, Missing, Unreadable, NotHere };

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

Checked check_one(const ChecksumEntry &e, const std::string &path, bool sideBySide, SharedProgress &progress)
{
    if (!entry_exists(path))
        return {Outcome::Missing, {}};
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

} // namespace

int verify_listed_files(const std::string &checkFile)
{
    // A PAR2 set is one more kind of checksum file: its slice checksums say what is damaged.
    if (par2::is_recovery_file(checkFile))
        return par2::check_recovery_set(checkFile);
    const ParsedChecksums parsed = read_checksum_file(InputFile(checkFile, kExitChecksumFile));
    if (!parsed.error.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": " + parsed.error};
    if (parsed.entries.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": lists no files"};
    // A split's set is judged by its chunks: the whole file is checked when it is there, and is
    // not needed (the set may have been moved, or the file given away).
    const std::optional<size_t> wholeFile = whole_file_entry(parsed.entries, checkFile);

    uint64_t total = 0;
    bool digests = false;
    for (const ChecksumEntry &e : parsed.entries) {
        total += e.sums.size;
        digests = digests || digests_needed(e.facts) != 0;
    }
    SharedProgress progress{Progress("checking", total), {}};
    const std::string folder = folder_part(checkFile);
    size_t ok = 0, failed = 0, missingOrUnreadable = 0, notHere = 0;
    std::vector<std::optional<Checked>> results(parsed.entries.size());
    size_t printed = 0;
    // Printed in the file's order, each as soon as the ones before it are done.
    auto print_ready = [&] {
        for (; printed < results.size() && results[printed]; ++printed) {
            const Checked &c = *results[printed];
            progress.line.finish(); // the progress line is redrawn below the result
            const std::string shown = shown_name(parsed.entries[printed].name);
            switch (c.outcome) {
            case Outcome::Ok:
                ++ok;
                print_out(shown + ": OK\n");
                break;
            case Outcome::Failed:
                ++failed;
                print_out(shown + ": FAILED (" + c.detail + ")\n");
                break;
            case Outcome::Missing:
                ++missingOrUnreadable;
                print_out(shown + ": MISSING\n");
                break;
            case Outcome::Unreadable:
                ++missingOrUnreadable;
                print_out(shown + ": UNREADABLE (" + c.detail + ")\n");
                break;
            case Outcome::NotHere:
                ++notHere;
                print_out(shown + ": NOT HERE (the whole file of the split; its chunks are checked)\n");
                break;
            }
            (void)standard_output_ok();
        }
    };
    // With digests, two files are checked side by side.
    for_each_in_parallel(parsed.entries.size(), digests ? 2 : 1, [&](size_t i) {
        const ChecksumEntry &e = parsed.entries[i];
        // Names are relative to the checksum file's folder.
        const std::string path = is_rooted(e.name) ? e.name : folder + e.name;
        Checked c = check_one(e, path, digests, progress);
        if (c.outcome == Outcome::Missing && wholeFile == i)
            c.outcome = Outcome::NotHere;
        std::lock_guard lock(progress.mutex);
        results[i] = std::move(c);
        print_ready();
    });
    // A chunk past the listed ones makes a join refuse the set: --check does not pass it either.
    const std::vector<std::string> unlisted =
        wholeFile ? chunks_past_listed(checkFile, parsed.entries.size() - 1) : std::vector<std::string>();
    for (const std::string &name : unlisted)
        print_out(shown_name(name) + ": NOT LISTED (a chunk of the set past the listed ones; a join refuses the set)\n");
    failed += unlisted.size();
    const double secs = progress.line.finish();
    print_out(kChecksumName + ": " + count_of(parsed.entries.size(), "file") +
              format_text(" checked in %.2f s: ", secs) + std::to_string(ok) + " OK, " +
              std::to_string(failed) + " FAILED, " + std::to_string(missingOrUnreadable) +
              " MISSING or unreadable" + (notHere ? ", the whole file not here" : "") + "\n");
    if (failed)
        return kExitVerify;
    return missingOrUnreadable ? kExitInput : kExitOk;
}

} // namespace quarnel
