#include "console/checksum/checksum.h"

#include "console/checksum_file/checksum_file.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/sums/sum_file.h"

#include <cstdio>

namespace quarnel {

namespace {

enum class Outcome { Ok, Failed, Missing, Unreadable };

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
        // The reason without the path it starts with.
        std::string reason = error.message;
        if (reason.compare(0, path.size() + 2, path + ": ") == 0)
            reason.erase(0, path.size() + 2);
        return {Outcome::Unreadable, printable(reason)};
    }
}

} // namespace

int verify_listed_files(const std::string &checkFile)
{
    const ParsedChecksums parsed = read_checksum_file(checkFile);
    if (!parsed.error.empty())
        throw ToolError{kExitVerify, checkFile + ": " + parsed.error};
    if (parsed.entries.empty())
        throw ToolError{kExitVerify, checkFile + ": lists no files"};

    uint64_t total = 0;
    for (const ChecksumEntry &e : parsed.entries)
        total += e.sums.size;
    Progress progress("checking", total);
    const std::string folder = folder_part(checkFile);
    size_t ok = 0, failed = 0, missingOrUnreadable = 0;
    for (const ChecksumEntry &e : parsed.entries) {
        // Names are relative to the checksum file's folder.
        const std::string path = is_rooted(e.name) ? e.name : folder + e.name;
        const Checked c = check_one(e, path, progress);
        progress.finish(); // the progress line is redrawn below the result
        const std::string shown = printable(e.name);
        switch (c.outcome) {
        case Outcome::Ok:
            ++ok;
            std::printf("%s: OK\n", shown.c_str());
            break;
        case Outcome::Failed:
            ++failed;
            std::printf("%s: FAILED (%s)\n", shown.c_str(), c.detail.c_str());
            break;
        case Outcome::Missing:
            ++missingOrUnreadable;
            std::printf("%s: MISSING\n", shown.c_str());
            break;
        case Outcome::Unreadable:
            ++missingOrUnreadable;
            std::printf("%s: UNREADABLE (%s)\n", shown.c_str(), c.detail.c_str());
            break;
        }
        std::fflush(stdout);
    }
    const double secs = progress.finish();
    std::printf("%s: %zu file%s checked in %.2f s: %zu OK, %zu FAILED, %zu MISSING or "
                "unreadable\n",
                kChecksumName.c_str(), parsed.entries.size(), parsed.entries.size() == 1 ? "" : "s", secs,
                ok, failed, missingOrUnreadable);
    if (failed)
        return kExitVerify;
    return missingOrUnreadable ? kExitInput : kExitOk;
}

} // namespace quarnel
