/*
 * Writes entries as checksum lines and reads such lines, and those of other checksum tools, back
 * into entries. Reading is a chain: bytes are decoded to UTF-8, cut into lines, and each line is
 * split by its form into a row of the facts table, a name and a value, which are checked and
 * stored. Blocks of input may end anywhere, so the parser keeps the unfinished part between calls.
 * The first error empties the entries and ends the parse. finish() must come last and once, as it
 * reads what still waits, checks the entries as a whole and moves the result out.
 */
#include "console/checksum_file/checksum_file.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/file_io.h"
#include "console/files/wide_path.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace quarnel {

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
// UTF-16's, as Windows PowerShell 5 starts the text it writes with ">" (little-endian).
constexpr std::string_view kUtf16LittleEndianMark = "\xff\xfe";
constexpr std::string_view kUtf16BigEndianMark = "\xfe\xff";

// A raw LF or CR in a name would end its line early on reading, as add_utf8_text splits at both.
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

// Returns -1 for anything but 0-9 and a-f; upper-case letters are not taken, so unescape refuses
// "\x4A" but reads "\x4a".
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
        // A backslash as the last byte starts an escape that has nothing after it, so the name is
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
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. The loop's own ++i then steps past the
            // second digit.
            out += char(hex_digit(in[i + 1]) * 16 + hex_digit(in[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Writes one tagged line. The leading backslash is what tells add_line to undo the escapes, so it
// must be there exactly when the name was escaped: a name of a, LF, b with size 5 becomes \SIZE
// (a\nb) = 5.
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
    // The cast matters where char is signed: bytes of UTF-8 names above 0x7f would be negative,
    // which std::tolower does not accept.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "a", "a or b", "a, b or c"
std::string or_list(const std::vector<std::string> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return out;
}

// The digests whose words (kDigests' fileWords) a lowered file name holds as a word of its own,
// alone or followed by "sum" or "sums": "sha512sums", "x.sha512", "b2sums.txt"; not "job2.txt".
FactSet digests_named_by(const std::string &lowered)
{
    std::vector<std::string> words;
    std::string word;
    // The added "." ends the last word, which would otherwise stay in `word` and be lost.
    for (const char c : lowered + ".") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    const auto facts = checksum_facts();
    FactSet named = 0;
    for (size_t i = 0; i < facts.size(); ++i) {
        if (!facts[i].digest)
            continue;
        // Each word is tried with each ending cut off: "sha512sums" does not end in "sum", but
        // without "sums" it leaves "sha512" to look up. The empty ending tries the word as it
        // stands.
        for (const std::string &w : words)
            for (const std::string_view suffix : {"", "sum", "sums"})
                if (w.ends_with(suffix) &&
                    has_word(kDigests[*facts[i].digest].fileWords, std::string_view(w).substr(0, w.size() - suffix.size())))
                    named |= fact_bit(i);
    }
    return named;
}

// Blank, or a comment: '#' after any blanks (and ';' in a .sfv file), as GNU's tools take them.
bool is_comment(const std::string &line, bool sfv)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#' || (sfv && line[first] == ';');
}

// Text of one-byte characters saved as UTF-16 shows a NUL beside each of them.
bool looks_like_utf16(const std::string &line)
{
    // Counts NULs at even and at odd offsets. Either side may hold them, depending on the byte
    // order and on where the line was cut: splitting at the LF byte of little-endian text leaves
    // its NUL at the start of the next line.
    size_t nuls[2] = {0, 0};
    for (size_t i = 0; i < line.size(); ++i)
        nuls[i % 2] += line[i] == '\0';
    // NULs must be on one side only and make up about a quarter of the bytes or more. "ab" as
    // little-endian UTF-16 is 4 bytes with NULs at offsets 1 and 3: counts 0 and 2, and 2 * 2 >= 4
    // / 2 holds.
    return line.size() >= 2 && (nuls[0] == 0) != (nuls[1] == 0) &&
           std::max(nuls[0], nuls[1]) * 2 >= line.size() / 2;
}

// A line cut into what comes before the name, the name (still escaped) and what follows it.
struct SplitLine {
    std::string first, name, last;
};

// "TAG (name) = value", as the BSD and GNU --tag forms write it, or "TAG(name)= value", as
// OpenSSL's dgst does; the tag a word without blanks or parentheses.
std::optional<SplitLine> tagged_form(const std::string &l)
{
    for (const auto &[open, close] : {std::pair<std::string_view, std::string_view>{" (", ") = "}, {"(", ")= "}}) {
        // The first opening and the last closing are used, so a name may itself hold ") = ": "SIZE
        // (a) = b) = 5" has the name "a) = b" and the value "5".
        const size_t o = l.find(open), c = l.rfind(close);
        // The closing must not start before the name does, or the length of the name would wrap
        // around below. The search for a blank or parenthesis makes sure that none comes before
        // the opening, so the tag is one word.
        if (o == std::string::npos || o == 0 || c == std::string::npos || c < o + open.size() ||
            l.find_first_of(" ()") != o)
            continue;
        return SplitLine{l.substr(0, o), l.substr(o + open.size(), c - o - open.size()), l.substr(c + close.size())};
    }
    return std::nullopt;
}

// As the GNU checksum tools write: "<hex>  name" (text) or "<hex> *name" (binary).
std::optional<SplitLine> gnu_form(const std::string &l)
{
    // The digest ends at the first blank, and the name starts exactly two bytes later, so further
    // blanks at its start belong to the name. An empty name gets through here and is refused by
    // add_fact.
    const size_t blank = l.find(' ');
    if (blank == std::string::npos || blank + 2 > l.size() || (l[blank + 1] != ' ' && l[blank + 1] != '*') ||
        !all_hex(std::string_view(l).substr(0, blank)))
        return std::nullopt;
    return SplitLine{l.substr(0, blank), l.substr(blank + 2), {}};
}

// Without the leading backslash on the line, backslashes in the name are ordinary bytes and are
// kept.
bool unescaped(const std::string &name, bool escaped, std::string &out)
{
    if (!escaped) {
        out = name;
        return true;
    }
    return unescape(name, out);
}

} // namespace

std::string format_checksum_entries(const std::vector<ChecksumEntry> &entries, NameEscapes escapes)
{
    // Goes through the table's rows and not the order in which facts were read, so equal entries
    // give equal text.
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
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    const std::string name = lower(fileName.substr(fileName.find_last_of("/\\") + 1));
    sfv_ = name.ends_with(".sfv");  // in any case, as the name is lowered
    named_ = digests_named_by(name);
}

bool ChecksumParser::fail(const std::string &why)
{
    // Entries are dropped so that a caller cannot use half of a refused file. The non-empty error
    // is also the flag that stops add_utf8_text and add_line. Returning false lets callers write
    // "return fail(...)".
    result_.entries.clear();
    result_.error = "line " + std::to_string(lineNo_) + ": " + why;
    return false;
}

bool ChecksumParser::add_text(const char *p, size_t n)
{
    // Once the text is known to be UTF-8, blocks go straight on without being copied to
    // undecoded_.
    if (encoding_ == Encoding::Utf8)
        return add_utf8_text(p, n);
    undecoded_.append(p, n);
    if (encoding_ == Encoding::NotYetKnown) {
        // The byte-order mark may be split over two blocks, so nothing is decided on a single
        // byte; finish() handles text that ends there.
        if (undecoded_.size() < 2)
            return true;
        encoding_ = undecoded_.starts_with(kUtf16LittleEndianMark) ? Encoding::Utf16LittleEndian
                    : undecoded_.starts_with(kUtf16BigEndianMark)  ? Encoding::Utf16BigEndian
                                                                    : Encoding::Utf8;
        if (encoding_ == Encoding::Utf8) {
            const std::string start = std::move(undecoded_);
            // A moved-from string has an unspecified value, and finish() takes anything left in
            // undecoded_ for unread text, so it is cleared explicitly.
            undecoded_.clear();
            return add_utf8_text(start.data(), start.size());
        }
        undecoded_.erase(0, 2);
    }
    return add_utf16_text(false);
}

// The whole UTF-16 units taken so far, as UTF-8 (a name's lone surrogate as Windows keeps it,
// wide_path.h); an odd byte, or the first half of a pair, waits for the rest unless at the end.
bool ChecksumParser::add_utf16_text(bool atEnd)
{
    std::u16string units;
    const bool little = encoding_ == Encoding::Utf16LittleEndian;
    size_t i = 0;
    for (; i + 1 < undecoded_.size(); i += 2) {
        // The casts to uint8_t keep bytes above 0x7f from being sign-extended and spoiling the
        // other half. Little-endian 3d d8 gives 0x3d | 0xd8 << 8 = 0xd83d.
        const auto lo = uint8_t(undecoded_[i + (little ? 0 : 1)]), hi = uint8_t(undecoded_[i + (little ? 1 : 0)]);
        units += char16_t(lo | hi << 8);
    }
    // 0xd800 to 0xdbff is the first half of a surrogate pair. Its two bytes go back to undecoded_,
    // since converting it apart from its second half would not give the character they stand for
    // together.
    if (!atEnd && !units.empty() && units.back() >= 0xd800 && units.back() < 0xdc00) {
        units.pop_back();
        i -= 2;
    }
    undecoded_.erase(0, i);
    const std::string text = utf16_to_utf8(units);
    return add_utf8_text(text.data(), text.size());
}

bool ChecksumParser::add_utf8_text(const char *p, size_t n)
{
    const char *end = p + n;
    while (p < end && result_.error.empty()) {
        // The LF of a CR LF was already counted with the CR. As afterCr_ is a member, this also
        // holds when a block ends between the two; otherwise line numbers in errors would be too
        // high.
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
        // Checked before the end of the line is found, so a file without line breaks cannot fill
        // memory. add_line is not reached for this line, so the line is counted here.
        if (line_.size() > kMaxChecksumLine) {
            ++lineNo_;
            tooLong_ = true;
            return fail("a line is longer than " + std::to_string(kMaxChecksumLine) +
                        " bytes; not a checksum file");
        }
        // The block ended inside a line; line_ keeps the part for the next block or for finish().
        if (stop == end)
            break;
        afterCr_ = *stop == '\r';
        p = stop + 1;
        add_line(std::move(line_));
        line_.clear();
    }
    return result_.error.empty();
}

// Every form of line ends here, with the name already unescaped. Name and value are checked before
// an entry is made, so a refused fact adds none.
bool ChecksumParser::add_fact(size_t row, const std::string &name, const std::string &value)
{
    const ChecksumFact &fact = checksum_facts()[row];
    if (name.empty())
        return fail("empty file name");
    if (name.find('\0') != std::string::npos)
        return fail("a file name holds a NUL byte");
    if (name.size() > kMaxChecksumName)
        return fail("a file name is longer than " + std::to_string(kMaxChecksumName) + " bytes");
    if (!fact_value_fits(fact, value))
        return fail(fact.hexDigits == 0 ? "bad size \"" + printable_text(value, 64) + "\""
                                        : "bad " + std::string(fact.tag) + " \"" + printable_text(value, 64) +
                                              "\" (" + std::to_string(fact.hexDigits) + " hex digits expected)");
    // seen_ holds indexes and not pointers, because push_back may move the entries. Lines for one
    // file need not be next to each other.
    auto it = seen_.find(name);
    if (it == seen_.end()) {
        if (result_.entries.size() == kMaxChecksumEntries)
            return fail("more than " + std::to_string(kMaxChecksumEntries) + " files listed");
        it = seen_.emplace(name, result_.entries.size()).first;
        result_.entries.push_back({name, {}, 0});
    }
    ChecksumEntry &entry = result_.entries[it->second];
    // The same fact twice is refused even if both values agree.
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
    // Only the UTF-8 mark can be here; that of UTF-16 was removed in add_text.
    if (lineNo_ == 1 && l.starts_with(kByteOrderMark))
        l.erase(0, kByteOrderMark.size());
    if (is_comment(l, sfv_))
        return true;
    if (looks_like_utf16(l))
        return fail("the file looks like UTF-16 text without a byte-order mark; save it as UTF-8, or as "
                    "UTF-16 with one");
    // Comes before the backslash test, so in a .sfv file a leading backslash is part of the name.
    if (sfv_)
        return add_sfv_line(l);
    const bool escaped = l[0] == '\\';
    if (escaped)
        l.erase(0, 1);
    // No line fits both forms: a GNU line has a blank or "*" after its first blank, where a tagged
    // line has "(" or has its "(" before any blank.
    if (const std::optional<SplitLine> tagged = tagged_form(l))
        return add_tagged_line(tagged->first, tagged->name, tagged->last, escaped);
    if (const std::optional<SplitLine> gnu = gnu_form(l))
        return add_untagged_line(gnu->first, gnu->name, escaped);
    return fail("not of the form TAG (name) = value, nor DIGEST  name");
}

// "name CRC32", the name taking every byte before the last blank.
bool ChecksumParser::add_sfv_line(const std::string &l)
{
    const size_t blank = l.find_last_of(' ');
    if (blank == std::string::npos || blank == 0)
        return fail("not of the form NAME CRC32");
    // Several blanks may line up the column: in "my file.avi  0a1b2c3d" the last blank is at 12
    // and the name ends at 11. A line ending in a blank gives an empty value, which add_fact
    // refuses.
    size_t nameEnd = blank;
    while (nameEnd > 0 && l[nameEnd - 1] == ' ')
        --nameEnd;
    return add_fact(fact_of_digest(digest_slot("CRC32")), l.substr(0, nameEnd), l.substr(blank + 1));
}

bool ChecksumParser::add_tagged_line(const std::string &tag, const std::string &name, const std::string &value,
                                     bool escaped)
{
    const std::optional<size_t> row = fact_by_tag(tag);
    if (!row)
        return fail("unknown tag \"" + printable_text(tag, 64) + "\"");
    std::string plain;
    if (!unescaped(name, escaped, plain))
        return fail("bad escape in the file name");
    return add_fact(*row, plain, value);
}

bool ChecksumParser::add_untagged_line(const std::string &digits, const std::string &name, bool escaped)
{
    const std::optional<size_t> row = untagged_row(digits.size());
    // untagged_row has already called fail() with the reason.
    if (!row)
        return false;
    std::string plain;
    if (!unescaped(name, escaped, plain))
        return fail("bad escape in the file name");
    return add_fact(*row, plain, digits);
}

// The algorithm of a digest without a tag: the one of its length, or among several, the one the
// file's name names. Never a guess: a length that several have, none of them named, is refused,
// and so is one that none of the algorithms the name names has.
std::optional<size_t> ChecksumParser::untagged_row(size_t hexDigits)
{
    const auto facts = checksum_facts();
    std::vector<size_t> fits;
    std::optional<size_t> named;
    std::vector<std::string> namedTags;
    for (size_t i = 0; i < facts.size(); ++i) {
        // Only digests with file words can be read without a tag.
        if (!facts[i].digest || kDigests[*facts[i].digest].fileWords.empty())
            continue;
        if (named_ & fact_bit(i))
            namedTags.push_back(std::string(facts[i].tag) + " (" + std::to_string(facts[i].hexDigits) + " hex digits)");
        if (facts[i].hexDigits != hexDigits)
            continue;
        fits.push_back(i);
        if (named_ & fact_bit(i))
            named = i;
    }
    const std::string digest = "a digest of " + std::to_string(hexDigits) + " hex digits";
    if (named)
        return named;
    if (fits.empty()) {
        fail(digest + ", which no algorithm has");
        return std::nullopt;
    }
    // Refused even if just one algorithm has this length, as the file's name contradicts it: 64
    // digits in "sha512sums" are not taken for another digest.
    if (!namedTags.empty()) {
        fail(digest + " in a file named for " + or_list(namedTags));
        return std::nullopt;
    }
    if (fits.size() > 1) {
        std::vector<std::string> tags, fileNames;
        for (const size_t i : fits) {
            tags.emplace_back(facts[i].tag);
            const std::string_view words = kDigests[*facts[i].digest].fileWords;
            fileNames.push_back(upper(std::string(words.substr(0, words.find(' ')))) + "SUMS");
        }
        fail(digest + " is " + or_list(tags) + "; the file must name its algorithm (a tagged line, or a "
                                                "file name such as " + or_list(fileNames) + ")");
        return std::nullopt;
    }
    return fits.front();
}

ParsedChecksums ChecksumParser::finish()
{
    // Decoding comes first, as it may add to line_; then a last line without a line break is read.
    if (result_.error.empty() && !undecoded_.empty()) {
        if (encoding_ == Encoding::NotYetKnown) {
            encoding_ = Encoding::Utf8;
            add_utf8_text(undecoded_.data(), undecoded_.size());
        } else {
            add_utf16_text(true);
            // A lone first half of a pair was converted at the end, so what can be left is one odd
            // byte.
            if (!undecoded_.empty() && result_.error.empty())
                fail("UTF-16 text cut in the middle of a character");
        }
    }
    if (result_.error.empty() && !line_.empty())
        add_line(std::move(line_));
    // Waits until the end because the three sums of a file are on separate lines, in any order. An
    // entry with none of them, such as one from a GNU list, is accepted.
    const FactSet threeSums = sum_facts();
    if (result_.error.empty())
        for (const ChecksumEntry &e : result_.entries)
            if ((e.facts & threeSums) != 0 && (e.facts & threeSums) != threeSums) {
                result_.error = shown_name(e.name) + ": " + sum_fact_names() + " are not all given";
                result_.entries.clear();
                break;
            }
    seen_.clear();
    return std::move(result_);
}

ParsedChecksums parse_checksum_text(const std::string &text, const std::string &fileName)
{
    ChecksumParser parser(fileName);
    // The result can be ignored, as finish() returns the error.
    parser.add_text(text.data(), text.size());
    return parser.finish();
}

ParsedChecksums read_checksum_file(const std::string &path) { return read_checksum_file(InputFile(path)); }

ParsedChecksums read_checksum_file(const InputFile &in)
{
    ChecksumParser parser(in.path());
    struct FirstBadLine {};
    try {
        // Throwing is how the callback stops read_windows early; the exception is caught just
        // below and the parser already holds the error.
        read_windows(in, 0, in.size(), [&](const uint8_t *data, size_t n) {
            if (!parser.add_text(reinterpret_cast<const char *>(data), n))
                throw FirstBadLine{}; // nothing past it is read
        });
    } catch (const FirstBadLine &) {
    }
    if (parser.line_too_long())
        throw ToolError{kExitChecksumFile, shown_name(in.path()) + ": a line is longer than " +
                                               std::to_string(kMaxChecksumLine) +
                                               " bytes; not a checksum file"};
    return parser.finish();
}

} // namespace quarnel
