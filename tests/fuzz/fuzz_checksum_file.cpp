// The checksum-file reader: any text either fails with a message naming its line and no entries,
// or gives entries that were really written in it and that write and read back unchanged (in the
// file's escapes and in those of names as shown), also after a byte-order mark. Other runs build
// entries from the input, write them both ways and read them back, or show a name as every tool
// does: the shown name holds no control byte and decodes back to the name, so no two names show
// alike.
#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"
#include "tests/fuzz/require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <optional>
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
        if (pos == 0 && l.rfind("\xef\xbb\xbf", 0) == 0)
            l.erase(0, 3);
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

// The name back from its shown form, by the rules of the shown form alone.
bool decode_shown(const std::string &shown, std::string &name)
{
    name.clear();
    if (shown.empty() || shown[0] != '\\') {
        name = shown;
        return shown.find('\\') == std::string::npos;
    }
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            name += shown[i];
            continue;
        }
        if (++i == shown.size())
            return false;
        const char c = shown[i];
        if (c == '\\' || c == 'n' || c == 'r' || c == 't') {
            name += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : '\\';
        } else if (c == 'x' && i + 2 < shown.size()) {
            name += char(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

void check_shown(const std::string &name)
{
    const std::string shown = shown_name(name, std::string::npos);
    for (char c : shown)
        require(uint8_t(c) >= 0x20 && c != 0x7f, "a shown name holds a control byte");
    require(name_needs_escape(name) == (!shown.empty() && shown[0] == '\\'),
            "a name that needs escaping is not marked, or one that does not is");
    std::string back;
    require(decode_shown(shown, back) && back == name, "a shown name does not decode to the name");
    const std::string cut = shown_name(name);
    require(shown.size() <= 4096 ? cut == shown : cut.size() < shown.size(),
            "a name is cut though it is short, or not cut though it is long");
}

// Whatever the entries, a split's whole file is the one entry that is not a chunk of the set.
void check_split_set(const std::vector<ChecksumEntry> &entries)
{
    const std::optional<size_t> whole = whole_file_entry(entries, "dir/v.checksum");
    if (!whole)
        return;
    size_t chunks = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = entries[i].name;
        const bool chunk = is_chunk_name(normal_name(name), "v");
        require(i == *whole || chunk, "a split's set with two files that are not chunks");
        chunks += i != *whole && chunk;
    }
    require(chunks > 0, "a split's set without chunks");
}

void check_parse(const std::string &text)
{
    const ParsedChecksums parsed = parse_checksum_text(text);
    if (!parsed.error.empty()) {
        require(parsed.entries.empty(), "entries returned with an error");
        require(parsed.error.rfind("line ", 0) == 0 || parsed.error.find(": SIZE, ADLER32") != std::string::npos,
                "an error that names neither a line nor an entry");
        return;
    }
    if (text.rfind("\xef\xbb\xbf", 0) != 0) {
        const ParsedChecksums marked = parse_checksum_text("\xef\xbb\xbf" + text);
        require(marked.error.empty() && marked.entries == parsed.entries,
                "a byte-order mark in front changes what is read");
    }
    check_split_set(parsed.entries);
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
    const ParsedChecksums shown = parse_checksum_text(format_checksum_entries(parsed.entries, NameEscapes::Display));
    require(shown.error.empty() && shown.entries == parsed.entries, "lines as printed do not read back");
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
    const std::string printed = format_checksum_entries(entries, NameEscapes::Display);
    for (char c : printed)
        require(c == '\n' || (uint8_t(c) >= 0x20 && c != 0x7f), "a printed line holds a control byte");
    const ParsedChecksums shown = parse_checksum_text(printed);
    require(shown.error.empty() && shown.entries == entries, "printed entries read back different");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the part, so the seed corpus of real files lands in the reader.
    if (data[0] == 0xff) {
        FuzzedDataProvider in(data + 1, size - 1);
        check_round_trip(in);
    } else if (data[0] == 0xfe) {
        check_shown(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    } else {
        check_parse(std::string(reinterpret_cast<const char *>(data), size));
    }
    return 0;
}
