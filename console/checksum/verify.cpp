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
#include "console/sums/sum_file.h"

namespace quarnel {

namespace {

enum class Outcome { Ok, Failed, Missing, Unreadable, NotHere };

// What differs, "" when nothing does.
std::string differences(const Sums &got, const Sums &want)
{
    if (got.size != want.size)
        return "size " + std::to_string(got.size) + ", listed " + std::to_string(want.size);
    std::string out;
    auto add = [&](const char *tag, uint32_t g, uint32_t w) {
        if (g != w)
            out += (out.empty() ? "" : "; ") + std::string(tag) + " " + hex8(g) + ", listed " + hex8(w);
    };
    add("ADLER32", got.adler32, want.adler32);
    add("FLETCHER32", got.fletcher32, want.fletcher32);
    return out;
}

struct Checked {
    Outcome outcome;
    std::string detail; // what differs, or why it could not be read
};

Checked check_one(const ChecksumEntry &e, const std::string &path, Progress &progress)
{
    if (!entry_exists(path))
        return {Outcome::Missing, {}};
    try {
        InputFile in(path);
        std::string what;
        if (in.size() != e.sums.size) {
            what = differences(Sums{in.size(), 0, 0}, e.sums);
        } else {
            const Sums got = sum_file(in, &progress);
            in.check_unchanged();
            what = differences(got, e.sums);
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
    const ParsedChecksums parsed = read_checksum_file(InputFile(checkFile, kExitChecksumFile));
    if (!parsed.error.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": " + parsed.error};
    if (parsed.entries.empty())
        throw ToolError{kExitChecksumFile, shown_name(checkFile) + ": lists no files"};
    // A split's set is judged by its chunks: the whole file is checked when it is there, and is
    // not needed (the set may have been moved, or the file given away).
    const std::optional<size_t> wholeFile = whole_file_entry(parsed.entries, checkFile);

    uint64_t total = 0;
    for (const ChecksumEntry &e : parsed.entries)
        total += e.sums.size;
    Progress progress("checking", total);
    const std::string folder = folder_part(checkFile);
    size_t ok = 0, failed = 0, missingOrUnreadable = 0, notHere = 0;
    for (size_t i = 0; i < parsed.entries.size(); ++i) {
        const ChecksumEntry &e = parsed.entries[i];
        // Names are relative to the checksum file's folder.
        const std::string path = is_rooted(e.name) ? e.name : folder + e.name;
        Checked c = check_one(e, path, progress);
        if (c.outcome == Outcome::Missing && wholeFile == i)
            c.outcome = Outcome::NotHere;
        progress.finish(); // the progress line is redrawn below the result
        const std::string shown = shown_name(e.name);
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
    // A chunk past the listed ones makes a join refuse the set: --check does not pass it either.
    const std::vector<std::string> unlisted =
        wholeFile ? chunks_past_listed(checkFile, parsed.entries.size() - 1) : std::vector<std::string>();
    for (const std::string &name : unlisted)
        print_out(shown_name(name) + ": NOT LISTED (a chunk of the set past the listed ones; a join refuses the set)\n");
    failed += unlisted.size();
    const double secs = progress.finish();
    print_out(kChecksumName + ": " + count_of(parsed.entries.size(), "file") +
              format_text(" checked in %.2f s: ", secs) + std::to_string(ok) + " OK, " +
              std::to_string(failed) + " FAILED, " + std::to_string(missingOrUnreadable) +
              " MISSING or unreadable" + (notHere ? ", the whole file not here" : "") + "\n");
    if (failed)
        return kExitVerify;
    return missingOrUnreadable ? kExitInput : kExitOk;
}

} // namespace quarnel
