/*
 * Cuts paths at their last slash, builds and recognises numbered chunk names, and finds the path
 * from one file's folder to another; only this last part asks the file system.
 */
#include "console/common/paths.h"

#include <cstdio>
#include <filesystem>

namespace quarnel {

std::string folder_part(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_name_part(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string chunk_name(const std::string &base, uint64_t index)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%03llu", static_cast<unsigned long long>(index));
    return base + digits;
}

bool ends_with_001(const std::string &path)
{
    // The size test rules out a bare ".001" and keeps the index below in range; the slash test
    // rules out "dir/.001". A name is thus left after stripping.
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0 &&
           path[path.size() - 5] != '/';
}

std::string strip_001(const std::string &path)
{
    return ends_with_001(path) ? path.substr(0, path.size() - 4) : path;
}

std::string relative_to_folder_of(const std::string &target, const std::string &from_file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path t = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec)
        return target;
    const fs::path folder = fs::weakly_canonical(fs::absolute(from_file, ec), ec).parent_path();
    if (ec)
        return target;
    // An empty result means no relative form exists, as with different root names, and the
    // absolute path stands in.
    const fs::path rel = t.lexically_relative(folder);
    return rel.empty() ? t.string() : rel.string();
}

} // namespace quarnel
