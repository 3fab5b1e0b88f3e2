// Exit codes and the one error type every tool throws; main() turns it into one line on stderr.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quarnel {

enum ExitCode : int {
    kExitOk = 0,
    kExitDifferent = 1,    // compare: the files differ
    kExitUsage = 2,        // the command line has the wrong shape
    kExitInput = 3,        // an input is missing, unreadable, a folder, or a chunk is missing
    kExitOutput = 4,       // an output could not be written (disk full, no permission, ...)
    kExitVerify = 5,       // a chunk or the joined file does not match its checksum file
    kExitNotReplaced = 6,  // an output exists and was not replaced
    kExitStdout = 7,       // the work is done and its outputs kept, but stdout could not be written
    kExitChecksumFile = 8, // the checksum file is unusable (malformed, empty); nothing was compared
    kExitInterrupted = 130 // Ctrl-C, hang-up or termination; partial outputs removed
};

// Every exit status once: --help's words for it and its meaning as the README and the man pages
// give it (tests/console/tst_exit_statuses holds both documents to these rows). In the
// meaning, {compare} stands for the compare tool's name and {check} for the checksum tool's
// --check.
struct ExitStatusRow {
    ExitCode code;
    std::string_view brief;
    std::string_view meaning;
};

inline constexpr std::array<ExitStatusRow, 10> kExitStatuses{{
    {kExitOk, "done",
     "done ({compare}: the files are identical, or in checksum mode have the same size and "
     "checksums)"},
    {kExitDifferent, "files differ ({compare})", "{compare}: the files differ"},
    {kExitUsage, "bad command line",
     "bad command line, or an output that would overwrite an input or be taken for a member of "
     "the set being joined"},
    {kExitInput, "input missing or unreadable",
     "an input is missing, unreadable, not a regular file, or changed while it was read; a listed "
     "chunk is missing; a join found no first chunk, a chunk replaced or changed meanwhile, or two "
     "chunks that are one file (a link); {check}: a listed file is missing or unreadable"},
    {kExitOutput, "output not written",
     "an output could not be written (disk full, file size limit, no permission, an output that is "
     "a folder or a device, a name too long), or an old chunk could not be removed; the tool ran "
     "out of memory"},
    {kExitVerify, "checksum mismatch",
     "a chunk or the joined file does not match the checksum file, or a chunk is not listed in "
     "it; {check}: a listed file differs, or a chunk of a split's set past the listed ones is "
     "there"},
    {kExitNotReplaced, "existing output not replaced",
     "an existing output was not replaced (the answer was not a yes, there was no terminal to "
     "ask, or a file appeared at an output's name meanwhile)"},
    {kExitStdout, "done and outputs kept but standard output not written",
     "the work is done and its outputs (if it has any) are kept, but standard output could not be "
     "written (closed or broken); a status of 1, 3 or 5 is kept as it is"},
    {kExitChecksumFile, "checksum file unusable",
     "the checksum file cannot be used: it is not a regular file (a folder, a FIFO, a device), it "
     "is malformed (the message names the line and what is wrong), lists no files or gives a fact "
     "twice, or (a join) lists a chunk twice, no or two whole files, or chunk sizes that do not "
     "add up; nothing was compared"},
    {kExitInterrupted, "interrupted",
     "interrupted (Ctrl-C, hang-up, termination); partial outputs were removed"},
}};

// text with {compare} and {check} replaced by the words given.
std::string with_tool_words(std::string_view text, std::string_view compare, std::string_view check);

// --help's paragraph on the exit statuses, wrapped at width columns.
std::string exit_status_help(std::string_view compare, std::size_t width);

struct ToolError {
    int code;
    std::string message;
};

} // namespace quarnel
