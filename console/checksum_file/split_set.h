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

// When checksumFile is the checksum file of a split's set (BASE.checksum listing the chunks
// BASE.001 to BASE.N and one file besides, as long as they are together), the position of the
// whole file's entry; nothing for any other file.
std::optional<size_t> whole_file_entry(const std::vector<ChecksumEntry> &entries,
                                       const std::string &checksumFile);

} // namespace quarnel
