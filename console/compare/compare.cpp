#include "console/compare/compare.h"

#include "console/checksum_file/checksum_file.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/sums/sum_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace quarnel {

bool CompareResult::identical() const
{
    if (firstSize != secondSize)
        return false;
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
                const size_t len = std::min(kSlice, n - at);
                if (std::memcmp(pa + at, pb + at, len) == 0)
                    continue;
                if (!r.difference) {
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
        Progress progress(kCompareName, a.size() + b.size());
        r.firstSums = sum_file(a, &progress);
        r.secondSums = sum_file(b, &progress);
        progress.finish();
    }
    a.check_unchanged();
    b.check_unchanged();
    return r;
}

std::string format_report(const CompareResult &r)
{
    auto line = [](const char *fmt, auto... args) {
        char buf[512];
        std::snprintf(buf, sizeof buf, fmt, args...);
        return std::string(buf);
    };
    auto ull = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    std::string out;
    out += kCompareName + (r.byteToByte ? ": byte to byte comparison\n" : ": checksum comparison\n");
    out += "first file:  " + printable(r.firstPath) + line(" (%llu bytes)\n", ull(r.firstSize));
    out += "second file: " + printable(r.secondPath) + line(" (%llu bytes)\n", ull(r.secondSize));
    if (r.byteToByte) {
        const uint64_t common = std::min(r.firstSize, r.secondSize);
        if (r.difference)
            out += line("first difference at offset %llu (0x%llx): 0x%02x in the first file, 0x%02x "
                        "in the second\n",
                        ull(r.difference->offset), ull(r.difference->offset),
                        unsigned(r.difference->first), unsigned(r.difference->second));
        out += line("differing bytes: %llu of the %llu bytes both files have\n",
                    ull(r.differingBytes), ull(common));
    } else {
        out += "ADLER32:    " + hex8(r.firstSums.adler32) + " first, " +
               hex8(r.secondSums.adler32) + " second\n";
        out += "FLETCHER32: " + hex8(r.firstSums.fletcher32) + " first, " +
               hex8(r.secondSums.fletcher32) + " second\n";
    }
    if (r.firstSize != r.secondSize) {
        const bool secondLonger = r.secondSize > r.firstSize;
        const uint64_t diff = secondLonger ? r.secondSize - r.firstSize : r.firstSize - r.secondSize;
        out += line("size difference: the %s file is %llu bytes longer\n",
                    secondLonger ? "second" : "first", ull(diff));
    }
    if (r.identical())
        out += r.byteToByte ? "result: identical\n" : "result: identical (same size and checksums)\n";
    else
        out += "result: the files differ\n";
    return out;
}

std::string report_path(const std::string &first) { return first + "." + kCompareName + ".txt"; }

} // namespace quarnel
