// The checksum-file reader: any text either fails with a message and no entries, or gives entries
// that were really written in it and that write and read back unchanged. A second half of the runs
// builds entries from the input, writes them and reads them back.
#include "console/checksum_file/checksum_file.h"
#include "tests/fuzz/require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace quarnel;

namespace {

bool all_of(const std::string &s, const char *allowed)
{
    return !s.empty() && s.find_first_not_of(allowed) == std::string::npos;
}

// Each fact line of an accepted text, seen on its own: a known tag and a well-formed value.
void check_accepted_lines(const std::string &text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(pos, end - pos);
        pos = end + (end < text.size() ? 1 : 0);
        if (l.empty() || l[0] == '#')
            continue;
        if (l[0] == '\\')
            l.erase(0, 1);
        const size_t close = l.rfind(") = ");
        require(close != std::string::npos, "accepted a line without \") = \"");
        const std::string value = l.substr(close + 4);
        if (l.rfind("SIZE (", 0) == 0) {
            require(all_of(value, "0123456789"), "accepted a size that is not decimal digits");
        } else {
            require(l.rfind("ADLER32 (", 0) == 0 || l.rfind("FLETCHER32 (", 0) == 0,
                    "accepted an unknown tag");
            require(value.size() == 8 && all_of(value, "0123456789abcdefABCDEF"),
                    "accepted a checksum that is not 8 hex digits");
        }
    }
}

void check_parse(const std::string &text)
{
    const ParsedChecksums parsed = parse_checksum_text(text);
    if (!parsed.error.empty()) {
        require(parsed.entries.empty(), "entries returned with an error");
        return;
    }
    check_accepted_lines(text);
    std::set<std::string> names;
    for (const ChecksumEntry &e : parsed.entries) {
        require(!e.name.empty(), "accepted an empty name");
        require(names.insert(e.name).second, "one name given as two entries");
    }
    const std::string written = format_checksum_entries(parsed.entries);
    const ParsedChecksums again = parse_checksum_text(written);
    require(again.error.empty(), "what was written from a read text does not read back");
    require(again.entries == parsed.entries, "entries changed on writing and reading back");
    require(format_checksum_entries(again.entries) == written, "writing is not stable");
}

void check_round_trip(FuzzedDataProvider &in)
{
    std::vector<ChecksumEntry> entries;
    std::set<std::string> names;
    while (in.remaining_bytes() > 0 && entries.size() < 16) {
        ChecksumEntry e;
        e.name = in.ConsumeRandomLengthString(300);
        // A file name never holds a NUL byte, and the reader refuses one.
        e.name.erase(std::remove(e.name.begin(), e.name.end(), '\0'), e.name.end());
        e.sums.size = in.ConsumeIntegral<uint64_t>();
        e.sums.adler32 = in.ConsumeIntegral<uint32_t>();
        e.sums.fletcher32 = in.ConsumeIntegral<uint32_t>();
        if (!e.name.empty() && names.insert(e.name).second)
            entries.push_back(e);
    }
    const ParsedChecksums parsed = parse_checksum_text(format_checksum_entries(entries));
    require(parsed.error.empty(), "written entries do not read back");
    require(parsed.entries == entries, "written entries read back different");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the half, so the seed corpus of real files lands in the reader half.
    if (data[0] == 0xff) {
        FuzzedDataProvider in(data + 1, size - 1);
        check_round_trip(in);
    } else {
        check_parse(std::string(reinterpret_cast<const char *>(data), size));
    }
    return 0;
}
