#include "console/files/paths.h"

#include <filesystem>

namespace quarnel {

namespace {

#ifdef _WIN32
// With ":" in the set, "C:name" splits into "C:" and "name".
constexpr const char *kSeparators = "/\\:";
constexpr bool kWindows = true;
#else
constexpr const char *kSeparators = "/";
constexpr bool kWindows = false;
#endif

namespace fs = std::filesystem;

// UTF-8 in and out on every system (a plain std::string would mean the ANSI code page on Windows).
fs::path fs_path(const std::string &utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_string(const fs::path &p)
{
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

// Bytes outside A to Z pass unchanged, so UTF-8 letters beyond ASCII must match exactly.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

} // namespace

// The view ends before the terminating null, so '\0' is not found as a separator.
bool is_separator(char c) { return std::string_view(kSeparators).find(c) != std::string_view::npos; }

bool is_rooted(const std::string &path)
{
    if (path.empty())
        return false;
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return true;
    return path[0] == '/' || path[0] == '\\';
#else
    return path[0] == '/';
#endif
}

std::string portable_name(const std::string &path)
{
#ifdef _WIN32
    std::string out = path;
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
#else
    // A backslash is an ordinary character in a POSIX name and has to stay.
    return path;
#endif
}

std::string normal_name(const std::string &name)
{
    // Done on the text only: "d/../x" becomes "x" even where d is a link to some other folder.
    return utf8_string(fs_path(name).lexically_normal());
}

std::string folder_part(const std::string &path)
{
    // The cut is the same as in file_name_part(), so the two parts joined give the path back; "a/"
    // leaves an empty name.
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_name_part(const std::string &path)
{
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_name(std::string_view a, std::string_view b)
{
    return kWindows ? equal_ignoring_case(a, b) : a == b;
}

bool is_windows_device_name(std::string_view fileName)
{
    // The part before the first dot, without the blanks Windows drops at its end.
    std::string_view stem = fileName.substr(0, fileName.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (equal_ignoring_case(stem, device))
            return true;
    // The length test rules out a bare "COM" and keeps substr(3) below within the string.
    if (stem.size() < 4 || !(equal_ignoring_case(stem.substr(0, 3), "COM") ||
                             equal_ignoring_case(stem.substr(0, 3), "LPT")))
        return false;
    // "COM1" leaves "1" and is a device; "COM10" leaves "10" and is an ordinary name. The
    // superscripts take two bytes in UTF-8, hence the comparison of the whole rest.
    const std::string_view number = stem.substr(3);
    // COM1..COM9, and the superscript digits Windows takes as well.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xc2\xb9" ||
           number == "\xc2\xb2" || number == "\xc2\xb3";
}

bool is_device_name(const std::string &path)
{
    if (!kWindows)
        return false;
    // "aux:" names the device as "aux" does; to the path rules it would be a folder, as "C:" is.
    const std::string name = file_name_part(path);
    if (name.empty() && path.size() > 1 && path.back() == ':')
        return is_windows_device_name(file_name_part(path.substr(0, path.size() - 1)));
    return is_windows_device_name(name);
}

bool is_stream_name(const std::string &path)
{
    if (!kWindows)
        return false;
    const std::string name = without_long_path_prefix(path);
    // "C:" at the start names a drive.
    const size_t from = name.size() >= 2 && name[1] == ':' ? 2 : 0;
    return name.find(':', from) != std::string::npos;
}

std::string without_long_path_prefix(const std::string &path)
{
    // Past this test the path has at least four characters, so the compare() and substr() from
    // position 4 cannot throw.
    if (!kWindows || path.compare(0, 4, "\\\\?\\") != 0)
        return path;
    // "\\?\UNC\server\share" is "\\server\share".
    if (path.compare(4, 4, "UNC\\") == 0)
        return "\\\\" + path.substr(8);
    return path.substr(4);
}

std::vector<std::string> relative_names(const std::string &rawTarget, const std::string &rawFrom)
{
    // The long-path form names the same files; the path functions below take it for a server's.
    const std::string target = without_long_path_prefix(rawTarget);
    const std::string from_file = without_long_path_prefix(rawFrom);
    std::vector<std::string> names;
    std::error_code ec;
    // weakly_canonical() resolves the part of the path that exists and keeps the rest, so the
    // target need not exist yet.
    const fs::path t = fs::weakly_canonical(fs::absolute(fs_path(target), ec), ec);
    fs::path folder;
    if (!ec)
        folder = fs::weakly_canonical(fs::absolute(fs_path(from_file), ec), ec).parent_path();
    if (!ec) {
        const fs::path rel = t.lexically_relative(folder);
        // The relative path is empty where none leads there, as between two Windows drives; the
        // absolute one is given then.
        names.push_back(utf8_string(rel.empty() ? t : rel));
    }
    // By the names alone: right unless a folder on the way is a link, which the caller's check
    // finds.
    const fs::path lexicalTarget = fs_path(target).lexically_normal();
    fs::path lexicalFolder = fs_path(from_file).lexically_normal().parent_path();
    if (lexicalFolder.empty())
        lexicalFolder = ".";
    // Names alone cannot link an absolute path with a relative one. "x" seen from "out/sums" gives
    // "../x"; seen from "../sums" the result is empty, as the current folder's own name would be
    // needed, and nothing is added.
    if (lexicalTarget.is_absolute() == lexicalFolder.is_absolute()) {
        const fs::path rel = lexicalTarget.lexically_relative(lexicalFolder);
        if (!rel.empty())
            names.push_back(utf8_string(rel));
    }
    return names;
}

} // namespace quarnel
