// The names of a split's set, which the split makes, the join reads and --check judges: the
// chunks BASE.001, BASE.002, ... and the checksum file BASE.checksum, which lists the whole file
// and every chunk.
#pragma once

#include "console/checksum_file/checksum_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// base + ".001" ... ".999", then ".1000" and up: three digits, more only past 999.
std::string chunk_name(const std::string &base, uint64_t index);
// Is `name` (a file name, without folders) the name chunk_name() gives a chunk of `baseName`?
bool is_chunk_name(std::string_view name, std::string_view baseName);

// The checksum file of the set with chunks base.001, ...
std::string set_checksum_path(const std::string &base);

// Does the path end in ".001" after a name ("x.001", not ".001")?
bool ends_with_001(const std::string &path);
// The path without a trailing ".001" (unchanged when it has none).
std::string strip_001(const std::string &path);

// A split's set as its checksum file lists it: the whole file's entry and the chunks' entries.
struct ListedSet {
    std::string base;               // the chunks' path without ".001" (the checksum file's, without ".checksum")
    size_t whole = 0;               // the whole file's entry
    std::vector<size_t> chunks;     // the chunks' entries, by their numbers in order
    std::vector<uint64_t> numbers;  // the number of each of them (1, 2, ...; a gap where one is left out)
};

// When checksumFile is the checksum file of a split's set (BASE.checksum listing chunks of BASE),
// the set; nothing for any other file. A list that names chunks of BASE yet cannot be a set is
// refused as the join refuses it (kExitChecksumFile, the message starting with the checksum file's
// name): a chunk listed twice, no whole file or more than one, chunk sizes that do not add up to
// the whole file's.
std::optional<ListedSet> listed_set(const std::vector<ChecksumEntry> &entries, const std::string &checksumFile);

} // namespace quarnel
