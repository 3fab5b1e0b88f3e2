// Path pieces; plain string functions on UTF-8 names. "/" is the only separator
// on POSIX; on Windows "\\", "/" and the ":" of a drive ("C:name") end a folder too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Do two names in one folder name the same entry? Letter case counts on POSIX; on Windows it does
// not (for the letters of ASCII, which chunk names are made of).
bool same_name(std::string_view a, std::string_view b);

// A name that Windows keeps for a device in every folder (CON, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9, CONIN$, CONOUT$, with any extension: "nul.txt"); never on POSIX. In the rules of
// both systems, so that a test can hold each against its table.
bool is_windows_device_name(std::string_view fileName);
// is_windows_device_name() of the path's last part on Windows, also written as a device with a
// ":" after it ("aux:"); false on POSIX.
bool is_device_name(const std::string &path);
// A name that Windows reads as a stream of a file, not as a file of that name: one with a ":"
// other than its drive's ("victim.txt::$DATA", "sub\a:b", "ab:c"); never on POSIX.
bool is_stream_name(const std::string &path);

// On Windows, the path without the long-path prefix "\\?\" ("\\?\UNC\" becomes "\\"); on
// POSIX, and for other paths, the path as it is.
std::string without_long_path_prefix(const std::string &path);

// Ways to write `target` as seen from the folder that holds `from_file` (either may have the
// long-path prefix), best first: through the
// folders as they resolve ("name" when both share a folder, else "../x/name", else the absolute
// path), then by the names alone ("../name" from "out/"), for paths the first cannot resolve
// (longer than the system's limit). Each is still to be checked against the file it must name.
std::vector<std::string> relative_names(const std::string &target, const std::string &from_file);

} // namespace quarnel
