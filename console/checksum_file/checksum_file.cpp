#include "console/checksum_file/checksum_file.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/file_io.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace quarnel {

std::string hex8(uint32_t value)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", value);
    return buf;
}

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

bool needs_file_escape(const std::string &name)
{
    return name.find_first_of("\\\n\r") != std::string::npos;
}

std::string file_escape(const std::string &name)
{
    std::string out;
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The escapes files written here use (\\, \n, \r), and those of names as shown (\t, \xNN), so
// that the lines sumtally prints can be saved and read back.
bool unescape(const std::string &in, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size())
            return false;
        if (in[i] == '\\') {
            out += '\\';
        } else if (in[i] == 'n') {
            out += '\n';
        } else if (in[i] == 'r') {
            out += '\r';
        } else if (in[i] == 't') {
            out += '\t';
        } else if (in[i] == 'x' && i + 2 < in.size() && hex_digit(in[i + 1]) >= 0 &&
                   hex_digit(in[i + 2]) >= 0) {
            out += char(hex_digit(in[i + 1]) * 16 + hex_digit(in[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::string line(const char *tag, const std::string &name, const std::string &value, NameEscapes escapes)
{
    const bool escaped = escapes == NameEscapes::File ? needs_file_escape(name) : name_needs_escape(name);
    if (!escaped)
        return std::string(tag) + " (" + name + ") = " + value + "\n";
    const std::string text = escapes == NameEscapes::File ? file_escape(name) : escape_name(name);
    return std::string("\\") + tag + " (" + text + ") = " + value + "\n";
}

template <typename T>
bool parse_number(const std::string &s, int base, T &out)
{
    if (s.empty())
        return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

std::string format_checksum_entries(const std::vector<ChecksumEntry> &entries, NameEscapes escapes)
{
    std::string out;
    for (const ChecksumEntry &e : entries) {
        out += line("SIZE", e.name, std::to_string(e.sums.size), escapes);
        out += line("ADLER32", e.name, hex8(e.sums.adler32), escapes);
        out += line("FLETCHER32", e.name, hex8(e.sums.fletcher32), escapes);
    }
    return out;
}

bool ChecksumParser::fail(const std::string &why)
{
    result_.entries.clear();
    result_.error = "line " + std::to_string(lineNo_) + ": " + why;
    return false;
}

bool ChecksumParser::add_line(const std::string &text)
{
    if (!result_.error.empty())
        return false;
    ++lineNo_;
    std::string l = text;
    if (lineNo_ == 1 && l.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        l.erase(0, kByteOrderMark.size());
    if (l.find_first_not_of(" \t") == std::string::npos || l[0] == '#') // blank (blanks only) or a comment
        return true;
    const bool escaped = l[0] == '\\';
    if (escaped)
        l.erase(0, 1);
    const size_t open = l.find(" (");
    const size_t close = l.rfind(") = ");
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return fail("not of the form TAG (name) = value");
    const std::string tag = l.substr(0, open);
    std::string name = l.substr(open + 2, close - open - 2);
    const std::string value = l.substr(close + 4);
    if (escaped && !unescape(std::string(name), name))
        return fail("bad escape in the file name");
    if (name.empty())
        return fail("empty file name");
    if (name.find('\0') != std::string::npos)
        return fail("a file name holds a NUL byte");
    if (name.size() > kMaxChecksumName)
        return fail("a file name is longer than " + std::to_string(kMaxChecksumName) + " bytes");
    auto it = seen_.find(name);
    if (it == seen_.end()) {
        if (result_.entries.size() == kMaxChecksumEntries)
            return fail("more than " + std::to_string(kMaxChecksumEntries) + " files listed");
        it = seen_.emplace(name, Seen{result_.entries.size()}).first;
        result_.entries.push_back({name, {}});
    }
    Sums &sums = result_.entries[it->second.index].sums;
    unsigned bit;
    if (tag == "SIZE") {
        bit = 1;
        if (!parse_number(value, 10, sums.size))
            return fail("bad size \"" + printable_text(value, 64) + "\"");
    } else if (tag == "ADLER32" || tag == "FLETCHER32") {
        bit = tag == "ADLER32" ? 2 : 4;
        uint32_t v = 0;
        if (value.size() != 8 || !parse_number(value, 16, v))
            return fail("bad checksum \"" + printable_text(value, 64) + "\"");
        (tag == "ADLER32" ? sums.adler32 : sums.fletcher32) = v;
    } else {
        return fail("unknown tag \"" + printable_text(tag, 64) + "\"");
    }
    if (it->second.facts & bit)
        return fail(tag + " of " + shown_name(name) + " given twice");
    it->second.facts |= bit;
    return true;
}

ParsedChecksums ChecksumParser::finish()
{
    if (result_.error.empty())
        for (const ChecksumEntry &e : result_.entries)
            if (seen_[e.name].facts != 7) {
                result_.error = shown_name(e.name) + ": SIZE, ADLER32 and FLETCHER32 are not all given";
                result_.entries.clear();
                break;
            }
    seen_.clear();
    return std::move(result_);
}

ParsedChecksums parse_checksum_text(const std::string &text)
{
    ChecksumParser parser;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        if (!parser.add_line(text.substr(pos, end - pos)))
            break;
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return parser.finish();
}

ParsedChecksums read_checksum_file(const std::string &path) { return read_checksum_file(InputFile(path)); }

ParsedChecksums read_checksum_file(const InputFile &in)
{
    ChecksumParser parser;
    struct FirstBadLine {};
    try {
        read_lines(in, kMaxChecksumLine, kExitChecksumFile, [&](const std::string &line) {
            if (!parser.add_line(line))
                throw FirstBadLine{}; // nothing past it is read
        });
    } catch (const FirstBadLine &) {
    }
    return parser.finish();
}

} // namespace quarnel
