#include "console/checksum_file/split_set.h"

#include "console/files/paths.h"

#include <cstdio>

namespace quarnel {

namespace {

constexpr std::string_view kChecksumSuffix = ".checksum";

} // namespace

std::string chunk_name(const std::string &base, uint64_t index)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%03llu", static_cast<unsigned long long>(index));
    return base + digits;
}

bool is_chunk_name(std::string_view name, std::string_view baseName)
{
    if (name.size() < baseName.size() + 4 || !same_name(name.substr(0, baseName.size()), baseName) ||
        name[baseName.size()] != '.')
        return false;
    const std::string_view digits = name.substr(baseName.size() + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // ".001" to ".999", then ".1000" and up without leading zeros: ".000" and ".0004" are no chunks.
    return digits.size() == 3 ? digits != "000" : digits[0] != '0';
}

std::string set_checksum_path(const std::string &base) { return base + std::string(kChecksumSuffix); }

bool ends_with_001(const std::string &path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0 &&
           !is_separator(path[path.size() - 5]);
}

std::string strip_001(const std::string &path)
{
    return ends_with_001(path) ? path.substr(0, path.size() - 4) : path;
}

std::optional<size_t> whole_file_entry(const std::vector<ChecksumEntry> &entries,
                                       const std::string &checksumFile)
{
    const std::string fileName = file_name_part(checksumFile);
    if (fileName.size() <= kChecksumSuffix.size() ||
        !same_name(std::string_view(fileName).substr(fileName.size() - kChecksumSuffix.size()),
                   kChecksumSuffix))
        return std::nullopt;
    const std::string baseName = fileName.substr(0, fileName.size() - kChecksumSuffix.size());
    std::optional<size_t> whole;
    bool chunks = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (is_chunk_name(normal_name(entries[i].name), baseName)) {
            chunks = true;
        } else if (whole) {
            return std::nullopt; // two files besides the chunks: not a split's set
        } else {
            whole = i;
        }
    }
    return chunks ? whole : std::nullopt;
}

} // namespace quarnel
