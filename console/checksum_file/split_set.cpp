/*
 * Makes and recognises the names of a split's set, and decides whether a checksum file's entries
 * form such a set. chunk_name() and is_chunk_name() hold the same numbering rule from two sides,
 * so a change to one must be matched in the other. whole_file_entry() uses the latter to tell
 * chunks from the whole file, then tests numbering and sizes.
 */
#include "console/checksum_file/split_set.h"

#include "console/files/paths.h"

#include <cstdio>
#include <set>

namespace quarnel {

namespace {

constexpr std::string_view kChecksumSuffix = ".checksum";

} // namespace

// The index counts from 1: is_chunk_name() refuses the ".000" that 0 would give.
std::string chunk_name(const std::string &base, uint64_t index)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%03llu", static_cast<unsigned long long>(index));
    return base + digits;
}

bool is_chunk_name(std::string_view name, std::string_view baseName)
{
    // The 4 covers the dot and at least three digits, so the index and the substr() below stay in
    // range.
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
    // The length test comes first so that the character before the suffix exists; in "dir/.001" it
    // is a separator, and no name would be left.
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
    // Ordered and without repeats, so a lowest number of 1 and a highest equal to the count leave
    // no gap: {1, 2, 3} passes, {1, 3} fails because 3 is not 2.
    std::set<uint64_t> numbers;
    uint64_t chunkBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = normal_name(entries[i].name);
        if (is_chunk_name(name, baseName)) {
            numbers.insert(std::stoull(name.substr(baseName.size() + 1)));
            chunkBytes += entries[i].sums.size;
        } else if (whole) {
            return std::nullopt; // two files besides the chunks: not a split's set
        } else {
            whole = i;
        }
    }
    // As a split writes it: chunks .001 to .N, together as long as the whole file.
    const bool numbered = !numbers.empty() && *numbers.begin() == 1 && *numbers.rbegin() == numbers.size();
    if (!whole || !numbered || chunkBytes != entries[*whole].sums.size)
        return std::nullopt;
    return whole;
}

} // namespace quarnel
