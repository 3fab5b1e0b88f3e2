// Command-line words of the three tools into option structs: the options of console/cli/options.h
// first, then the positional words, which the front end passes exactly so.
#pragma once

#include "console/cli/options.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quarnel {

enum class Special { None, Help, Version };

struct SplitOptions {
    std::string input;
    uint64_t chunkSize = 0;
    bool saveChecksum = false;
    std::string output;
    unsigned recoveryPercent = 0; // --recovery PERCENT (1 to 100); 0: no recovery set
};

// --repair FILE.par2: the files of that recovery set rebuilt in its folder.
struct RepairOptions {
    std::string setFile;
};

struct JoinOptions {
    std::string firstChunk;
    std::string output;
};

struct CompareOptions {
    std::string input;
    std::string other;
    bool byteToByte = false;
    bool save = false;
};

struct ChecksumOptions {
    std::string input;
    bool save = false;
    std::string output;
    std::string checkFile; // --check FILE: verify the files listed there instead
};

template <typename Options>
struct Parsed {
    Special special = Special::None;
    GivenOptions given; // every option, also those the options struct does not carry
    Options options{};
    std::string error; // non-empty: print it with the usage, exit kExitUsage
};

using SplitJoinOptions = std::variant<SplitOptions, JoinOptions, RepairOptions>;

// args exclude the program name. A join's first chunk is checked to end in .001 here too.
Parsed<SplitJoinOptions> parse_split_join(const std::vector<std::string> &args);
Parsed<CompareOptions> parse_compare(const std::vector<std::string> &args);
Parsed<ChecksumOptions> parse_checksum(const std::vector<std::string> &args);

// Chunk size in bytes from SIZE and UNIT; an error text when they are not acceptable.
std::variant<uint64_t, std::string> parse_chunk_size(const std::string &size, const std::string &unit);

} // namespace quarnel
