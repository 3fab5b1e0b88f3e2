// The checksum-file reader (the loader every tool uses, in one block and in two): any text, in our
// tagged lines or others' (GNU lines, .sfv), either fails with a message naming its line and no entries,
// or gives entries that were really written in it and that write and read back unchanged (in the
// file's escapes and in those of names as shown), also after a byte-order mark. Other runs build
// entries from the input, write them both ways and read them back, or show a name as every tool
// does: the shown name holds no control byte and decodes back to the name, so no two names show
// alike.
#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"
#include "console/files/wide_path.h"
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

// Each fact line of an accepted text, seen on its own: a comment, a known tag with a value of its
// row's form, a digest of a known length before two blanks (or a blank and "*"), or in an .sfv
// file a CRC32 after the name.
// The text as the reader takes it: UTF-16 after its byte-order mark, else as it is.
std::string as_read(const std::string &text)
{
    const bool little = text.rfind("\xff\xfe", 0) == 0, big = text.rfind("\xfe\xff", 0) == 0;
    if (!little && !big)
        return text;
    std::u16string units;
    for (size_t i = 2; i + 1 < text.size(); i += 2)
        units += char16_t(little ? uint8_t(text[i]) | uint8_t(text[i + 1]) << 8 : uint8_t(text[i]) << 8 | uint8_t(text[i + 1]));
    return utf16_to_utf8(units);
}

// Is a digest of this many hex digits one that a line without a tag may give?
bool untagged_length(size_t digits)
{
    for (const ChecksumFact &fact : checksum_facts())
        if (fact.digest && !kDigests[*fact.digest].fileWords.empty() && fact.hexDigits == digits)
            return true;
    return false;
}

void check_accepted_lines(const std::string &raw, bool sfv)
{
    const std::string text = as_read(raw);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(pos, end - pos);
        if (pos == 0 && l.rfind("\xef\xbb\xbf", 0) == 0)
            l.erase(0, 3);
        pos = end + (end < text.size() ? 1 : 0);
        // Blank (blanks and tabs only) or a comment, after any blanks.
        const size_t first = l.find_first_not_of(" \t");
        if (first == std::string::npos || l[first] == '#' || (sfv && l[first] == ';'))
            continue;
        if (sfv) {
            const size_t blank = l.rfind(' ');
            require(blank != std::string::npos && l.size() - blank - 1 == 8 &&
                        all_of(l.substr(blank + 1), "0123456789abcdefABCDEF"),
                    "accepted an .sfv line without an 8-digit CRC32 at its end");
            continue;
        }
        if (l[0] == '\\')
            l.erase(0, 1);
        // "TAG (name) = value", or OpenSSL's "TAG(name)= value".
        const bool openssl = l.find('(') < l.find(' ');
        const size_t open = l.find(openssl ? "(" : " (");
        const size_t close = l.rfind(openssl ? ")= " : ") = ");
        const std::optional<size_t> row = open == std::string::npos ? std::nullopt : fact_by_tag(l.substr(0, open));
        if (row && close != std::string::npos) {
            const std::string value = l.substr(close + (openssl ? 3 : 4));
            const ChecksumFact &fact = checksum_facts()[*row];
            if (fact.hexDigits == 0)
                require(all_of(value, "0123456789"), "accepted a size that is not decimal digits");
            else
                require(value.size() == fact.hexDigits && all_of(value, "0123456789abcdefABCDEF"),
                        "accepted a value that is not its fact's width in hex");
            continue;
        }
        const size_t blank = l.find(' ');
        require(blank != std::string::npos && all_of(l.substr(0, blank), "0123456789abcdefABCDEF") &&
                    untagged_length(blank) && blank + 2 <= l.size() &&
                    (l[blank + 1] == ' ' || l[blank + 1] == '*'),
                "accepted a line of no known form");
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
    std::optional<ListedSet> set;
    try {
        set = listed_set(entries, "dir/v.checksum");
    } catch (const ToolError &e) {
        require(e.code == kExitChecksumFile, "a list refused as a set with another status");
        return;
    }
    if (!set)
        return;
    const std::optional<size_t> whole = set->whole;
    size_t chunks = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = entries[i].name;
        const bool chunk = is_chunk_name(normal_name(name), "v");
        require(i == *whole || chunk, "a split's set with two files that are not chunks");
        chunks += i != *whole && chunk;
    }
    require(chunks > 0, "a split's set without chunks");
}

// `fileName` picks the forms that a file's name decides (.sfv lines, the 128-digit digests).
void check_parse(const std::string &text, const std::string &fileName)
{
    const ParsedChecksums parsed = parse_checksum_text(text, fileName);
    // The loader takes a file in blocks: any cut between two blocks reads alike.
    ChecksumParser pieces(fileName);
    const size_t cut = text.size() / 2;
    if (pieces.add_text(text.data(), cut))
        pieces.add_text(text.data() + cut, text.size() - cut);
    const ParsedChecksums inPieces = pieces.finish();
    require(inPieces.error == parsed.error && inPieces.entries == parsed.entries,
            "the text read in two blocks reads differently");
    if (!parsed.error.empty()) {
        require(parsed.entries.empty(), "entries returned with an error");
        require(parsed.error.rfind("line ", 0) == 0 || parsed.error.find(": SIZE, ADLER32") != std::string::npos,
                "an error that names neither a line nor an entry");
        return;
    }
    // (A text that starts with UTF-16's mark is read as UTF-16: another text with UTF-8's in front.)
    const bool utf16 = text.rfind("\xff\xfe", 0) == 0 || text.rfind("\xfe\xff", 0) == 0;
    if (text.rfind("\xef\xbb\xbf", 0) != 0 && !utf16) {
        const ParsedChecksums marked = parse_checksum_text("\xef\xbb\xbf" + text, fileName);
        require(marked.error.empty() && marked.entries == parsed.entries,
                "a byte-order mark in front changes what is read");
    }
    check_split_set(parsed.entries);
    check_accepted_lines(text, fileName.ends_with(".sfv"));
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
        // Any mix of the other facts, each a value of its width.
        e.facts = sum_facts();
        const auto facts = checksum_facts();
        for (size_t row = 0; row < facts.size(); ++row) {
            if (!facts[row].digest || !in.ConsumeBool())
                continue;
            std::string value;
            for (unsigned i = 0; i < facts[row].hexDigits; ++i)
                value += "0123456789abcdef"[in.ConsumeIntegral<uint8_t>() & 15];
            facts[row].store(value, e.sums);
            e.facts |= fact_bit(row);
        }
        // Now and then a file listed by its digests alone.
        if (e.facts != sum_facts() && in.ConsumeBool()) {
            e.facts &= ~sum_facts();
            e.sums.size = 0;
            e.sums.adler32 = 1;
            e.sums.fletcher32 = 0;
        }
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
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    if (data[0] == 0xff) {
        FuzzedDataProvider in(data + 1, size - 1);
        check_round_trip(in);
    } else if (data[0] == 0xfe) {
        check_shown(rest);
    } else if (data[0] == 0xfd) {
        check_parse(rest, "dir/set.sfv");
    } else if (data[0] == 0xfc) {
        check_parse(rest, "dir/SHA512SUMS");
    } else if (data[0] == 0xfb) {
        check_parse(rest, "dir/set.b2");
    } else {
        check_parse(std::string(reinterpret_cast<const char *>(data), size), "dir/v.checksum");
    }
    return 0;
}
