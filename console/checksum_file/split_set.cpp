/*
 * Makes and recognises the names of a split's chunks and checksum file, and finds the whole file
 * and the chunks among the entries of such a checksum file. listed_set() ties this together: it
 * cuts the base out of the checksum file's path, lets is_chunk_name() sort the entries, then
 * checks the outcome. A list without chunks gives nothing, a contradictory one throws.
 */
#include "console/checksum_file/split_set.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"

#include <cstdio>
#include <map>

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
    // The length test comes first: it leaves room for the dot and three digits, so the index of
    // the dot below is in range.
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
    // The length test guarantees a fifth character from the end; a separator there means a bare
    // name, so "dir/.001" does not count.
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0 &&
           !is_separator(path[path.size() - 5]);
}

std::string strip_001(const std::string &path)
{
    return ends_with_001(path) ? path.substr(0, path.size() - 4) : path;
}

std::optional<ListedSet> listed_set(const std::vector<ChecksumEntry> &entries, const std::string &checksumFile)
{
    const std::string fileName = file_name_part(checksumFile);
    // A bare ".checksum" has no base. Testing the length first also keeps the subtraction below
    // from wrapping.
    if (fileName.size() <= kChecksumSuffix.size() ||
        !same_name(std::string_view(fileName).substr(fileName.size() - kChecksumSuffix.size()),
                   kChecksumSuffix))
        return std::nullopt;
    ListedSet set;
    set.base = checksumFile.substr(0, checksumFile.size() - kChecksumSuffix.size());
    const std::string baseName = file_name_part(set.base);
    const std::string shown = shown_name(checksumFile);
    // Ordered by number, so the chunks come out ascending however the file lists them, and a
    // second entry with the same number fails to go in.
    std::map<uint64_t, size_t> chunks; // number: entry
    std::vector<size_t> wholes;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = normal_name(entries[i].name);
        if (!is_chunk_name(name, baseName)) {
            wholes.push_back(i);
        } else if (!chunks.emplace(std::stoull(name.substr(baseName.size() + 1)), i).second) {
            throw ToolError{kExitChecksumFile, shown + ": " + shown_name(name) + " is listed twice"};
        }
    }
    // Comes before the tests on whole files, so that an ordinary list which merely has the suffix
    // is passed over, not refused.
    if (chunks.empty())
        return std::nullopt;
    if (wholes.empty())
        throw ToolError{kExitChecksumFile, shown + ": lists the chunks but not the whole file"};
    if (wholes.size() > 1) {
        std::vector<std::string> names;
        for (const size_t i : wholes)
            names.push_back(entries[i].name);
        throw ToolError{kExitChecksumFile, shown + ": lists " + name_list(names) + ", which are not chunks of " +
                                               shown_name(set.base) + "; only one whole file belongs to a set"};
    }
    set.whole = wholes.front();
    uint64_t chunkBytes = 0;
    // One entry without a size turns the comparison off. Chunks of 100, 100 and 50 bytes need a
    // whole of 250.
    bool sized = entries[set.whole].facts & size_fact();
    for (const auto &[number, entry] : chunks) {
        set.numbers.push_back(number);
        set.chunks.push_back(entry);
        chunkBytes += entries[entry].sums.size;
        sized = sized && (entries[entry].facts & size_fact());
    }
    // Sizes are held together where every file of the set gives its own.
    if (sized && chunkBytes != entries[set.whole].sums.size)
        throw ToolError{kExitChecksumFile, shown + ": the chunk sizes do not add up to the file size"};
    return set;
}

} // namespace quarnel
