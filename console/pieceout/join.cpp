/*
 * Joins the numbered chunks of a set into one file. The chunks are counted from 1 on disk and,
 * when the set has a checksum file, checked against it before the output is created. The bytes
 * then go to a temporary output, which is read back against the whole file's sums and only then
 * committed. Errors travel as ToolError, so a failure at an earlier step keeps the commit from
 * being reached.
 */
#include "console/common/checksum_file.h"
#include "console/common/errors.h"
#include "console/common/file_io.h"
#include "console/common/paths.h"
#include "console/common/progress.h"
#include "console/common/safe_output.h"
#include "console/common/sum_file.h"
#include "console/pieceout/pieceout.h"

#include <cstdio>
#include <optional>

namespace quarnel {

namespace {

// How far past the last chunk found a later one still means a gap rather than another set.
constexpr uint64_t kGapLookahead = 10;

struct Chunk {
    std::string path;
    uint64_t size = 0;
};

// Counts up from 1 until a number is absent, so the result is in joining order and chunks[i] is
// number i + 1. Each chunk is opened here for its size, so one that cannot be opened fails before
// any output exists.
std::vector<Chunk> find_chunks(const std::string &base)
{
    std::vector<Chunk> chunks;
    for (uint64_t i = 1;; ++i) {
        const std::string path = chunk_name(base, i);
        if (!entry_exists(path))
            break;
        chunks.push_back({path, InputFile(path).size()});
    }
    if (chunks.empty()) // the first chunk is given explicitly; say why it cannot be used
        InputFile first(chunk_name(base, 1));
    // A gap would silently give a short file: .001 .002 .004 is a set with .003 missing.
    const uint64_t next = chunks.size() + 1;
    // With three chunks found, next is 4 and the numbers 5 to 14 are tried; a chunk at 15 or later
    // is taken as not belonging to this set.
    for (uint64_t later = next + 1; later <= next + kGapLookahead; ++later)
        if (entry_exists(chunk_name(base, later)))
            throw ToolError{kExitInput, "missing chunk " + chunk_name(base, next) + " (" +
                                            chunk_name(base, later) + " exists); nothing written"};
    return chunks;
}

std::string list_names(const std::vector<std::string> &names)
{
    std::string out;
    for (size_t i = 0; i < names.size() && i < 10; ++i)
        out += (i ? ", " : "") + names[i];
    // Twelve names give the first ten and "and 2 more".
    if (names.size() > 10)
        out += " and " + std::to_string(names.size() - 10) + " more";
    return out;
}

// Every chunk against its entry, before anything is written. Returns the whole file's sums.
Sums verify_chunks(const std::vector<Chunk> &chunks, const std::string &sumPath)
{
    const ParsedChecksums parsed = parse_checksum_text(read_small_file(sumPath));
    if (!parsed.error.empty())
        throw ToolError{kExitVerify, sumPath + ": " + parsed.error};
    // The first entry is the whole file and the rest are its chunks in order, so fewer than two
    // entries leave no chunk to check.
    if (parsed.entries.size() < 2)
        throw ToolError{kExitVerify, sumPath + ": lists no chunks"};
    const Sums whole = parsed.entries.front().sums;

    std::vector<std::string> missing, extra, bad;
    uint64_t listedTotal = 0, total = 0;
    for (const Chunk &c : chunks)
        total += c.size;
    for (size_t i = 1; i < parsed.entries.size(); ++i) {
        const ChecksumEntry &e = parsed.entries[i];
        listedTotal += e.sums.size;
        // Entries are matched by position: entry i must name chunks[i - 1]. With two chunks on
        // disk and three listed, i = 3 is past the end and its name is reported missing.
        if (i > chunks.size() || file_name_part(chunks[i - 1].path) != e.name)
            missing.push_back(e.name);
    }
    // One less than the entry count is the number of listed chunks: three entries list two, so a
    // third chunk on disk, at index 2, is extra.
    for (size_t i = parsed.entries.size() - 1; i < chunks.size(); ++i)
        extra.push_back(chunks[i].path);
    if (!missing.empty())
        throw ToolError{kExitInput, "missing chunk" + std::string(missing.size() > 1 ? "s " : " ") +
                                        list_names(missing) + " (listed in " + sumPath + ")"};
    if (!extra.empty())
        throw ToolError{kExitVerify, list_names(extra) + ": not listed in " + sumPath +
                                         "; remove or move it to join the listed chunks"};
    // Compares the checksum file with itself, before the slow reading of the chunks.
    if (listedTotal != whole.size)
        throw ToolError{kExitVerify, sumPath + ": the chunk sizes do not add up to the file size"};

    Progress progress("verifying", total);
    for (size_t i = 0; i < chunks.size(); ++i) {
        // The missing and extra checks above leave exactly one entry for each chunk, so i + 1
        // stays in range.
        const Sums &want = parsed.entries[i + 1].sums;
        InputFile in(chunks[i].path);
        // A wrong size already settles the matter, so such a chunk is not read. Bad chunks are
        // collected rather than thrown at once, so that one run names them together.
        if (in.size() != want.size) {
            bad.push_back(chunks[i].path + (in.size() < want.size ? " (short)" : " (too long)"));
            continue;
        }
        if (sum_file(in, &progress) != want)
            bad.push_back(chunks[i].path + " (changed)");
    }
    progress.finish();
    if (!bad.empty())
        throw ToolError{kExitVerify, "chunk" + std::string(bad.size() > 1 ? "s " : " ") +
                                         list_names(bad) + " do" + (bad.size() > 1 ? "" : "es") +
                                         " not match " + sumPath + "; nothing written"};
    return whole;
}

} // namespace

int join_chunks(const JoinOptions &o)
{
    const std::string base = strip_001(o.firstChunk);
    // The front end passes the first chunk itself as the output by default.
    const std::string output = strip_001(o.output);
    const std::vector<Chunk> chunks = find_chunks(base);
    const std::string sumPath = base + ".checksum";

    refuse_folder(output);
    // Committing over a chunk or the checksum file would replace part of the set being joined, so
    // both are refused under another name of the same file too.
    for (const Chunk &c : chunks)
        if (output == c.path || same_file(output, c.path))
            throw ToolError{kExitUsage, output + ": is one of the chunks; choose another output"};
    if (output == sumPath || same_file(output, sumPath))
        throw ToolError{kExitUsage, output + ": is the checksum file; choose another output"};

    // Stays empty when the set has no checksum file; the join then runs without the check before
    // it and without the read-back after it.
    std::optional<Sums> whole;
    if (entry_exists(sumPath))
        whole = verify_chunks(chunks, sumPath);

    // Remembered for commit() below, so that the answer given here covers the file that was there
    // when the question was asked.
    const bool replace = entry_exists(output);
    if (replace)
        confirm_replace("pieceout", {output});

    uint64_t total = 0;
    for (const Chunk &c : chunks)
        total += c.size;
    TempOutput out(output);
    Progress progress("joining", total);
    // Where the next chunk starts in the output: sizes 100, 100 and 50 are written at 0, 100 and
    // 200, and `at` ends as the total, 250.
    uint64_t at = 0;
    for (const Chunk &c : chunks) {
        InputFile in(c.path);
        copy_range(in, 0, in.size(), out.fd(), output, at, [&](uint64_t n) { progress.add(n); });
        at += in.size();
    }
    out.close_file();
    if (whole) {
        // What was written, read back, against the whole file's sums.
        Progress check("checking", at);
        const Sums got = sum_file(InputFile(out.tempPath()), &check);
        check.finish();
        // Thrown before commit(), so the mismatching data is not put at the output's name.
        if (got != *whole)
            throw ToolError{kExitVerify, output + ": the joined file does not match the sums in " +
                                             sumPath + "; nothing written"};
    }
    out.commit(replace);
    const double secs = progress.finish();
    const std::string verified = whole ? ", verified against " + sumPath : "";
    std::printf("pieceout: joined %zu chunk%s into %s (%s) in %.2f s (%s)%s\n", chunks.size(),
                chunks.size() == 1 ? "" : "s", output.c_str(), format_bytes(at).c_str(), secs,
                format_rate(at, secs).c_str(), verified.c_str());
    return kExitOk;
}

} // namespace quarnel
