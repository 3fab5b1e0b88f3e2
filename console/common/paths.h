// Path pieces and chunk names; plain string functions (POSIX: "/" is the only separator).
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// "dir/" of "dir/name" (with the separator), "" for a bare name.
std::string folder_part(const std::string &path);
// "name" of "dir/name".
std::string file_name_part(const std::string &path);

// base + ".001" ... ".999", then ".1000" and up: three digits, more only past 999.
std::string chunk_name(const std::string &base, uint64_t index);

bool ends_with_001(const std::string &path);
// The path without a trailing ".001" (unchanged when it has none).
std::string strip_001(const std::string &path);

// target as seen from the folder that holds `from_file`: "name" when both share a folder,
// else a relative path ("../x/name"), else the absolute path.
std::string relative_to_folder_of(const std::string &target, const std::string &from_file);

} // namespace quarnel
