#include "console/files/paths.h"

#include <filesystem>
#include <string_view>

namespace quarnel {

namespace {

#ifdef _WIN32
constexpr const char *kSeparators = "/\\:";
#else
constexpr const char *kSeparators = "/";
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

} // namespace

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
    return path;
#endif
}

std::string normal_name(const std::string &name)
{
    return utf8_string(fs_path(name).lexically_normal());
}

std::string folder_part(const std::string &path)
{
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_name_part(const std::string &path)
{
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string relative_to_folder_of(const std::string &target, const std::string &from_file)
{
    std::error_code ec;
    const fs::path t = fs::weakly_canonical(fs::absolute(fs_path(target), ec), ec);
    if (ec)
        return target;
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs_path(from_file), ec), ec).parent_path();
    if (ec)
        return target;
    const fs::path rel = t.lexically_relative(folder);
    return utf8_string(rel.empty() ? t : rel);
}

} // namespace quarnel
