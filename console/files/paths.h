// Path pieces; plain string functions on UTF-8 names. "/" is the only separator
// on POSIX; on Windows "\\", "/" and the ":" of a drive ("C:name") end a folder too.
#pragma once

#include <string>

namespace quarnel {

bool is_separator(char c);
// "/x" (also "\\x", "C:x" and "C:\\x" on Windows): not taken relative to another folder.
bool is_rooted(const std::string &path);
// The name as it is written into a checksum file: with "/" between folders on every system.
std::string portable_name(const std::string &path);
// "x.001" of "./x.001" or "d/../x.001", with "/" between folders.
std::string normal_name(const std::string &name);

// "dir/" of "dir/name" (with the separator), "" for a bare name.
std::string folder_part(const std::string &path);
// "name" of "dir/name".
std::string file_name_part(const std::string &path);

// target as seen from the folder that holds `from_file`: "name" when both share a folder,
// else a relative path ("../x/name"), else the absolute path.
std::string relative_to_folder_of(const std::string &target, const std::string &from_file);

} // namespace quarnel
