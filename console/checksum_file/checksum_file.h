// The tagged checksum file: one fact a line, "<TAG> (<name>) = <value>", for example
//   SIZE (video.avi) = 1048576
//   ADLER32 (video.avi) = 0a1b2c3d
//   FLETCHER32 (video.avi) = f04fc729
// Lines starting with "#" and blank lines are comments. A name holding "\" or a line break is
// written escaped ("\\", "\n", "\r") on a line that starts with "\". Reading also takes "\t" and
// "\xNN", the escapes of names as the tools show them, and a UTF-8 byte-order mark at the start.
#pragma once

#include "console/cli/printable.h"
#include "console/sums/sums.h"

#include <map>
#include <string>
#include <vector>

namespace quarnel {

class InputFile;

struct ChecksumEntry {
    std::string name;
    Sums sums;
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

// Takes the text a line at a time, so that a file is refused at its first bad line, before more
// of it is read.
class ChecksumParser {
public:
    // False once a line was not understood; later lines are then ignored.
    bool add_line(const std::string &line);
    // The entries, or the error; an entry without all three facts is an error here.
    ParsedChecksums finish();

private:
    struct Seen {
        size_t index;
        unsigned facts = 0;
    };
    bool fail(const std::string &why);
    ParsedChecksums result_;
    std::map<std::string, Seen> seen_;
    int lineNo_ = 0;
};

ParsedChecksums parse_checksum_text(const std::string &text);

// Reads and parses a checksum file; an unreadable file is an input error, one with a line longer
// than kMaxChecksumLine unusable (kExitChecksumFile).
ParsedChecksums read_checksum_file(const std::string &path);
ParsedChecksums read_checksum_file(const InputFile &in);

// "0a1b2c3d"
std::string hex8(uint32_t value);

} // namespace quarnel
