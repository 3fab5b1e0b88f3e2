/*
 * Reads two files, compares them in one of two modes, and turns the result into report text.
 * compare_files fills a CompareResult: byte mode sets the first difference and the count of
 * differing bytes, checksum mode sets the two sums, and the mode flag tells which of these hold
 * results. identical() and format_report both follow that flag and work from the result alone,
 * without opening the files again.
 */
#include "console/compare/compare.h"

#include "console/checksum_file/checksum_file.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/sums/sum_file.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

bool CompareResult::identical() const
{
    // Must come first in byte mode: only the bytes both files have were compared, so a 3-byte file
    // that begins a 5-byte one has no differing bytes and still is not identical.
    if (firstSize != secondSize)
        return false;
    // In this mode the sums were never computed, so they must not decide.
    if (byteToByte)
        return differingBytes == 0;
    return firstSums == secondSums;
}

namespace {

// Counting is only done where memcmp found a difference, in slices small enough to stay cached.
constexpr size_t kSlice = size_t(64) << 10;

uint64_t count_differences(const uint8_t *a, const uint8_t *b, size_t n)
{
    uint64_t count = 0;
    for (size_t i = 0; i < n; ++i)
        count += a[i] != b[i];
    return count;
}

} // namespace

CompareResult compare_files(const std::string &first, const std::string &second, bool byteToByte)
{
    InputFile a(first), b(second);
    CompareResult r;
    r.firstPath = first;
    r.secondPath = second;
    r.firstSize = a.size();
    r.secondSize = b.size();
    r.byteToByte = byteToByte;
    if (byteToByte) {
        const uint64_t common = std::min(a.size(), b.size());
        Progress progress(kCompareName, common);
        uint64_t base = 0;
        read_window_pairs(a, b, common, [&](const uint8_t *pa, const uint8_t *pb, size_t n) {
            for (size_t at = 0; at < n; at += kSlice) {
                // The last slice of a window may be shorter: 100000 bytes give slices of 65536 and
                // 34464.
                const size_t len = std::min(kSlice, n - at);
                if (std::memcmp(pa + at, pb + at, len) == 0)
                    continue;
                // Windows and slices come in file order, so the first one to differ holds the
                // lowest offset; later ones only add to the count.
                if (!r.difference) {
                    // i counts from the start of the window, not of the slice: a mismatch 5 bytes
                    // into the slice at 65536 gives 65541, and with base 1048576 the offset is
                    // 1114117.
                    const size_t i = size_t(std::mismatch(pa + at, pa + at + len, pb + at).first - pa);
                    r.difference = FirstDifference{base + i, pa[i], pb[i]};
                }
                r.differingBytes += count_differences(pa + at, pb + at, len);
            }
            base += n;
            progress.add(n);
        });
        progress.finish();
    } else {
        // One progress line spans both passes, hence the sum of the sizes.
        Progress progress(kCompareName, a.size() + b.size());
        // Adler-32 and Fletcher-32 say nothing against deliberate change; the digests do.
        r.firstSums = sum_file(a, &progress, kCompareDigests);
        r.secondSums = sum_file(b, &progress, kCompareDigests);
        progress.finish();
    }
    a.check_unchanged();
    b.check_unchanged();
    return r;
}

std::string format_report(const CompareResult &r)
{
    auto hex = [](uint64_t v) { return format_text("%llx", static_cast<unsigned long long>(v)); };
    std::string out;
    out += kCompareName + (r.byteToByte ? ": byte to byte comparison\n" : ": checksum comparison\n");
    out += "first file:  " + shown_name(r.firstPath) + " (" + count_of(r.firstSize, "byte") + ")\n";
    out += "second file: " + shown_name(r.secondPath) + " (" + count_of(r.secondSize, "byte") + ")\n";
    if (r.byteToByte) {
        const uint64_t common = std::min(r.firstSize, r.secondSize);
        if (r.difference)
            out += "first difference at offset " + std::to_string(r.difference->offset) + " (0x" +
                   hex(r.difference->offset) + "): " +
                   format_text("0x%02x in the first file, 0x%02x in the second\n",
                               unsigned(r.difference->first), unsigned(r.difference->second));
        out += "differing bytes: " + std::to_string(r.differingBytes) + " of the " +
               count_of(common, "byte") + " both files have\n";
    } else {
        // Each fact compared but the size (given above), named.
        const auto facts = checksum_facts();
        // The first file's facts serve for both, since both sums were computed with the same
        // digest set.
        const FactSet compared = facts_of(r.firstSums) & ~size_fact();
        for (size_t row = 0; row < facts.size(); ++row)
            if (compared & fact_bit(row)) {
                const std::string tag = std::string(facts[row].tag) + ":";
                // Pads to 12 columns: 8 characters with the colon get 4 spaces, and 12 or more
                // still get one.
                out += tag + std::string(tag.size() < 12 ? 12 - tag.size() : 1, ' ') +
                       facts[row].show(r.firstSums) + " first, " + facts[row].show(r.secondSums) + " second\n";
            }
    }
    if (r.firstSize != r.secondSize) {
        const bool secondLonger = r.secondSize > r.firstSize;
        // Subtracts the smaller from the larger, as the unsigned difference would otherwise wrap.
        const uint64_t diff = secondLonger ? r.secondSize - r.firstSize : r.firstSize - r.secondSize;
        out += std::string("size difference: the ") + (secondLonger ? "second" : "first") +
               " file is " + count_of(diff, "byte") + " longer\n";
    }
    // Equal sums are not equal bytes (some pairs of edits leave both unchanged): the result
    // says what was compared.
    if (!r.identical())
        out += "result: the files differ\n";
    else
        out += r.byteToByte ? "result: identical\n" : "result: same size and checksums (not compared byte to byte)\n";
    return out;
}

std::string report_path(const std::string &first) { return first + "." + kCompareName + ".txt"; }

} // namespace quarnel
