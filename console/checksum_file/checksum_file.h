// The tagged checksum file: one fact a line, "<TAG> (<name>) = <value>", for example
//   SIZE (video.avi) = 1048576
//   ADLER32 (video.avi) = 0a1b2c3d
//   FLETCHER32 (video.avi) = f04fc729
//   SHA256 (video.avi) = 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
// The facts and their tags are the rows of facts.h. Lines starting with "#" and blank lines are
// comments. A name holding "\" or a line break is written escaped ("\\", "\n", "\r") on a line
// that starts with "\". Reading also takes "\t" and "\xNN", the escapes of names as the tools
// show them, and a UTF-8 byte-order mark at the start; besides the tagged lines, the lines of
// other checksum tools: "<hex digest>  name" (or " *name"), and in a ".sfv" file "name <CRC32>".
#pragma once

#include "console/cli/printable.h"
#include "console/checksum_file/facts.h"
#include "console/sums/sums.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class InputFile;

struct ChecksumEntry {
    ChecksumEntry() = default;
    // The facts that the sums hold (the three sums, and each digest computed).
    ChecksumEntry(std::string n, Sums s) : name(std::move(n)), sums(std::move(s)), facts(facts_of(sums)) {}
    ChecksumEntry(std::string n, Sums s, FactSet f) : name(std::move(n)), sums(std::move(s)), facts(f) {}

    std::string name;
    Sums sums;
    FactSet facts = 0; // the rows of checksum_facts() given for this file
    bool operator==(const ChecksumEntry &) const = default;
};

// File: the escapes of the format only, every other byte kept (what a checksum file holds).
// Display: names escaped as every tool shows them (console/cli/printable.h), for lines printed to
// a terminal; read back, they give the same entries.
enum class NameEscapes { File, Display };
std::string format_checksum_entries(const std::vector<ChecksumEntry> &entries,
                                    NameEscapes escapes = NameEscapes::File);

struct ParsedChecksums {
    std::vector<ChecksumEntry> entries; // in order of first appearance
    std::string error;                  // empty when the whole text was understood
};

// No file name is longer than PATH_MAX; escaped as the tools print it, a name takes at most
// kMostEscapedPerByte times its bytes.
constexpr size_t kMaxChecksumName = 4096;
constexpr size_t kMaxChecksumLine = kMostEscapedPerByte * kMaxChecksumName + 64;
// A split makes at most a million chunks; with the whole file that many entries.
constexpr size_t kMaxChecksumEntries = 1000001;

// Takes the text a block at a time, splits it into lines (LF, CR LF or CR) and reads each, so that
// a file is refused at its first bad line, before more of it is read. Text that starts with a
// UTF-16 byte-order mark (as Windows PowerShell 5 writes it) is read as UTF-16. `fileName` tells
// the forms that a name decides: a ".sfv" file holds "name CRC32" lines; a digest without a tag
// whose length several algorithms have is the one that the file's name names ("SHA512SUMS",
// "x.sha512", "B2SUMS", "x.b2"), and the file is refused where none does.
class ChecksumParser {
public:
    explicit ChecksumParser(const std::string &fileName = {});
    // False once a line was not understood (or was longer than kMaxChecksumLine); later text is
    // then ignored.
    bool add_text(const char *data, size_t len);
    bool line_too_long() const { return tooLong_; }
    // The entries, or the error; an entry with some but not all of the three sums is an error
    // here.
    ParsedChecksums finish();

private:
    enum class Encoding { NotYetKnown, Utf8, Utf16LittleEndian, Utf16BigEndian };
    bool add_utf8_text(const char *data, size_t len);
    bool add_utf16_text(bool atEnd);
    bool add_line(std::string line);
    bool add_sfv_line(const std::string &line);
    bool add_tagged_line(const std::string &tag, const std::string &name, const std::string &value, bool escaped);
    bool add_untagged_line(const std::string &digits, const std::string &name, bool escaped);
    std::optional<size_t> untagged_row(size_t hexDigits);
    bool add_fact(size_t row, const std::string &name, const std::string &value);
    bool fail(const std::string &why);
    ParsedChecksums result_;
    std::map<std::string, size_t> seen_; // name: index of its entry
    std::string line_;
    bool afterCr_ = false;
    bool tooLong_ = false;
    bool sfv_ = false;
    FactSet named_ = 0; // the digests that the file's name names
    Encoding encoding_ = Encoding::NotYetKnown;
    std::string undecoded_; // bytes not yet read as text: the start, or part of a UTF-16 unit
    int lineNo_ = 0;
};

ParsedChecksums parse_checksum_text(const std::string &text, const std::string &fileName = {});

// Reads and parses a checksum file; an unreadable file is an input error, one with a line longer
// than kMaxChecksumLine unusable (kExitChecksumFile).
ParsedChecksums read_checksum_file(const std::string &path);
ParsedChecksums read_checksum_file(const InputFile &in);

} // namespace quarnel
