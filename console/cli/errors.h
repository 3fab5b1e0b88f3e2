// Exit codes and the one error type every tool throws; main() turns it into one line on stderr.
#pragma once

#include <string>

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

struct ToolError {
    int code;
    std::string message;
};

} // namespace quarnel
