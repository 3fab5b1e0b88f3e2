/*
 * Writes checksum entries as tagged lines and reads such lines, and those of other checksum tools,
 * back into entries. On reading, text goes from add_text, which cuts it into lines, to add_line,
 * which recognises the form of a line, and then to add_fact, which gathers the facts of one name
 * into one entry. The parser's result_ holds either entries or the first error: fail empties the
 * entries, and later text is then ignored. The last step is finish, which takes a line without a
 * line break, checks what only the whole text can show, and moves the result out, so a parser
 * serves for one text.
 */
#include "console/checksum_file/checksum_file.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/file_io.h"

#include <cctype>
#include <string_view>

namespace quarnel {

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// CR counts as well as LF because add_text ends a line at either, so a raw one would cut the name
// in two.
bool needs_file_escape(const std::string &name)
{
    return name.find_first_of("\\\n\r") != std::string::npos;
}

// Done in one pass over the original bytes, so a backslash added for a line break is not itself
// doubled.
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

// Capitals give -1, so unescape takes \x4a as 4 * 16 + 10 = 74, the letter J, but refuses \x4A.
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
        // Steps to the letter after the backslash; a backslash that ends the name has none and is
        // refused.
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
            // Stops on the second digit, as the loop's own ++i then moves past it.
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// The backslash in front tells the reader that the name is escaped; without it add_line takes
// backslashes in the name as they are. In File form the name a\b of 5 bytes gives \SIZE (a\\b) =
// 5.
std::string line(std::string_view tag, const std::string &name, const std::string &value, NameEscapes escapes)
{
    const bool escaped = escapes == NameEscapes::File ? needs_file_escape(name) : name_needs_escape(name);
    std::string out = escaped ? "\\" : "";
    out.append(tag).append(" (");
    if (!escaped)
        out += name;
    else
        out += escapes == NameEscapes::File ? file_escape(name) : escape_name(name);
    return out.append(") = ").append(value).append("\n");
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// All lines of one file stand together, in the order of the fact rows. An entry with no fact set
// writes nothing.
std::string format_checksum_entries(const std::vector<ChecksumEntry> &entries, NameEscapes escapes)
{
    const auto facts = checksum_facts();
    std::string out;
    for (const ChecksumEntry &e : entries)
        for (size_t row = 0; row < facts.size(); ++row)
            if (e.facts & fact_bit(row))
                out += line(facts[row].tag, e.name, facts[row].show(e.sums), escapes);
    return out;
}

ChecksumParser::ChecksumParser(const std::string &fileName)
{
    // Only the part after the last slash or backslash counts, so a folder named sha512 decides
    // nothing. Without a separator npos + 1 is 0 and the whole name is kept.
    const std::string name = lower(fileName.substr(fileName.find_last_of("/\\") + 1));
    sfv_ = name.ends_with(".sfv");  // in any case, as the name is lowered
    if (name.find("sha512") != std::string::npos)
        wideDigest_ = fact_of_digest(digest_slot("SHA512"));
    else if (name.find("b2") != std::string::npos || name.find("blake2") != std::string::npos)
        wideDigest_ = fact_of_digest(digest_slot("BLAKE2b"));
}

// Returns false so that callers can end with it. The entries go, so that a partly read list cannot
// be taken for a whole one.
bool ChecksumParser::fail(const std::string &why)
{
    result_.entries.clear();
    result_.error = "line " + std::to_string(lineNo_) + ": " + why;
    return false;
}

bool ChecksumParser::add_text(const char *p, size_t n)
{
    const char *end = p + n;
    while (p < end && result_.error.empty()) {
        // CR LF is one line end even when a block stops between the two: the CR has ended the
        // line, and the LF is skipped here. Counted as an empty line, it would put the line
        // numbers in errors out of step.
        if (afterCr_ && *p == '\n') {
            ++p;
            afterCr_ = false;
            continue;
        }
        afterCr_ = false;
        const char *stop = p;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        line_.append(p, stop);
        if (line_.size() > kMaxChecksumLine) {
            // This line never gets to add_line, which does the counting, so it is counted here for
            // the message.
            ++lineNo_;
            tooLong_ = true;
            return fail("a line is longer than " + std::to_string(kMaxChecksumLine) +
                        " bytes; not a checksum file");
        }
        // The line goes on in the next block, or is the last one; it waits in line_ for add_text
        // or finish.
        if (stop == end)
            break;
        afterCr_ = *stop == '\r';
        p = stop + 1;
        add_line(std::move(line_));
        // A moved-from string may hold anything, and the next line is appended to this one.
        line_.clear();
    }
    return result_.error.empty();
}

bool ChecksumParser::add_fact(size_t row, const std::string &name, const std::string &value)
{
    const ChecksumFact &fact = checksum_facts()[row];
    if (name.empty())
        return fail("empty file name");
    if (name.find('\0') != std::string::npos)
        return fail("a file name holds a NUL byte");
    if (name.size() > kMaxChecksumName)
        return fail("a file name is longer than " + std::to_string(kMaxChecksumName) + " bytes");
    // Must come before store, which converts the value without reporting an error.
    if (!fact_value_fits(fact, value))
        return fail(fact.hexDigits == 0 ? "bad size \"" + printable_text(value, 64) + "\""
                                        : "bad " + std::string(fact.tag) + " \"" + printable_text(value, 64) +
                                              "\" (" + std::to_string(fact.hexDigits) + " hex digits expected)");
    // Names are compared byte for byte after unescaping, and lines of one name need not be
    // neighbours. The limit is tested for new names only, so a full list still takes more facts
    // for the names it has.
    auto it = seen_.find(name);
    if (it == seen_.end()) {
        if (result_.entries.size() == kMaxChecksumEntries)
            return fail("more than " + std::to_string(kMaxChecksumEntries) + " files listed");
        it = seen_.emplace(name, result_.entries.size()).first;
        result_.entries.push_back({name, {}, 0});
    }
    ChecksumEntry &entry = result_.entries[it->second];
    // A repeated fact is refused even with the same value.
    if (entry.facts & fact_bit(row))
        return fail(std::string(fact.tag) + " of " + shown_name(name) + " given twice");
    entry.facts |= fact_bit(row);
    fact.store(value, entry.sums);
    return true;
}

bool ChecksumParser::add_line(std::string l)
{
    if (!result_.error.empty())
        return false;
    ++lineNo_;
    // Removed before the tests below, or a comment on the first line would not be seen to start
    // with '#'.
    if (lineNo_ == 1 && l.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        l.erase(0, kByteOrderMark.size());
    // A line of blanks only is as blank as an empty one; '#' (and ';' in a .sfv file) a comment.
    if (l.find_first_not_of(" \t") == std::string::npos || l[0] == '#' || (sfv_ && l[0] == ';'))
        return true;
    if (sfv_) {
        // "name CRC32", the name taking every byte before the last blank.
        const size_t blank = l.find_last_of(' ');
        if (blank == std::string::npos || blank == 0)
            return fail("not of the form NAME CRC32");
        // Several blanks may stand before the CRC: "my clip.avi  89abcdef" gives the name "my
        // clip.avi". If only blanks precede it, the name is empty and add_fact refuses it.
        size_t nameEnd = blank;
        while (nameEnd > 0 && l[nameEnd - 1] == ' ')
            --nameEnd;
        return add_fact(fact_of_digest(digest_slot("CRC32")), l.substr(0, nameEnd), l.substr(blank + 1));
    }
    // Taken off before the forms are tried, so the tag or digest begins at the first byte. Lines
    // of a .sfv file have returned above, so their names are not unescaped.
    const bool escaped = l[0] == '\\';
    if (escaped)
        l.erase(0, 1);
    auto unescaped = [&](std::string name, std::string &out) {
        if (!escaped) {
            out = std::move(name);
            return true;
        }
        return unescape(name, out);
    };
    // Tagged: "TAG (name) = value", the tag a word without blanks.
    const size_t open = l.find(" (");
    // The last ") = " splits the line, since a value that fits holds none but a name may: "SIZE
    // (a) = b) = 5" names "a) = b". Requiring the first blank to be the one before "(" keeps out a
    // digest line whose name contains both marks.
    const size_t close = l.rfind(") = ");
    if (open != std::string::npos && open > 0 && close != std::string::npos && close >= open + 2 &&
        l.find(' ') == open) {
        const std::string tag = l.substr(0, open);
        const std::optional<size_t> row = fact_by_tag(tag);
        if (!row)
            return fail("unknown tag \"" + printable_text(tag, 64) + "\"");
        std::string name;
        if (!unescaped(l.substr(open + 2, close - open - 2), name))
            return fail("bad escape in the file name");
        return add_fact(*row, name, l.substr(close + 4));
    }
    // As the GNU checksum tools write: "<hex>  name" (text) or "<hex> *name" (binary); the
    // algorithm by the digest's length.
    const size_t blank = l.find(' ');
    // A line beginning with a blank fails here, as all_hex refuses an empty text. With nothing
    // after the two separators the name is empty, and add_fact reports that.
    if (blank != std::string::npos && blank + 2 <= l.size() && (l[blank + 1] == ' ' || l[blank + 1] == '*') &&
        all_hex(std::string_view(l).substr(0, blank))) {
        // The first row of the right length is taken, unless wideDigest_ names another row of that
        // same length. A hint of a different length changes nothing, so a 64-digit digest in
        // SHA512SUMS still goes by its length.
        std::optional<size_t> row;
        int candidates = 0;
        const auto facts = checksum_facts();
        for (size_t i = 0; i < facts.size(); ++i)
            if (facts[i].digest && facts[i].use != FactUse::Sum && facts[i].hexDigits == blank &&
                *facts[i].digest != digest_slot("CRC32")) {
                ++candidates;
                if (!row || wideDigest_ == i)
                    row = i;
            }
        if (candidates == 0)
            return fail("a digest of " + std::to_string(blank) + " hex digits, which no algorithm has");
        // Guessing could report an intact file as FAILED, so the text is refused.
        if (candidates > 1 && !wideDigest_)
            return fail("a digest of " + std::to_string(blank) +
                        " hex digits is SHA-512 or BLAKE2b; the file must name its algorithm (a "
                        "tagged line, or a file name such as SHA512SUMS, x.sha512, B2SUMS, x.b2)");
        std::string name;
        if (!unescaped(l.substr(blank + 2), name))
            return fail("bad escape in the file name");
        return add_fact(*row, name, l.substr(0, blank));
    }
    return fail("not of the form TAG (name) = value, nor DIGEST  name");
}

ParsedChecksums ChecksumParser::finish()
{
    if (result_.error.empty() && !line_.empty())
        add_line(std::move(line_));
    // Checked only now, as the three sums of a name may be spread over the text. An entry with
    // digests alone passes; one with SIZE and ADLER32 but no FLETCHER32 does not.
    const FactSet threeSums = sum_facts();
    if (result_.error.empty())
        for (const ChecksumEntry &e : result_.entries)
            if ((e.facts & threeSums) != 0 && (e.facts & threeSums) != threeSums) {
                // The message is built before the clear because e refers into the entries, and the
                // loop must end after it for the same reason.
                result_.error = shown_name(e.name) + ": " + sum_fact_names() + " are not all given";
                result_.entries.clear();
                break;
            }
    seen_.clear();
    return std::move(result_);
}

ParsedChecksums parse_checksum_text(const std::string &text, const std::string &fileName)
{
    // The result of add_text can be ignored: the parser keeps the error and finish returns it.
    ChecksumParser parser(fileName);
    parser.add_text(text.data(), text.size());
    return parser.finish();
}

ParsedChecksums read_checksum_file(const std::string &path) { return read_checksum_file(InputFile(path)); }

ParsedChecksums read_checksum_file(const InputFile &in)
{
    // The path goes along because the file's name decides how some lines are read. Throwing the
    // local type is what stops read_windows from inside its callback; the error itself stays in
    // the parser.
    ChecksumParser parser(in.path());
    struct FirstBadLine {};
    try {
        read_windows(in, 0, in.size(), [&](const uint8_t *data, size_t n) {
            if (!parser.add_text(reinterpret_cast<const char *>(data), n))
                throw FirstBadLine{}; // nothing past it is read
        });
    } catch (const FirstBadLine &) {
    }
    // An overlong line is thrown, while other bad lines come back in the error field for the
    // caller to report.
    if (parser.line_too_long())
        throw ToolError{kExitChecksumFile, shown_name(in.path()) + ": a line is longer than " +
                                               std::to_string(kMaxChecksumLine) +
                                               " bytes; not a checksum file"};
    return parser.finish();
}

} // namespace quarnel
