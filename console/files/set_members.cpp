/*
 * Looks on disk for numbered chunks past a known last one, restarting its search window at each
 * hit.
 */
#include "console/files/set_members.h"

#include "console/checksum_file/split_set.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"

namespace quarnel {

std::vector<uint64_t> chunks_after(const std::string &base, uint64_t last)
{
    std::vector<uint64_t> found;
    // With last = 3 the numbers 4 to 14 are tried; a hit at 14 has ten missing before it and
    // extends the search to 25.
    for (uint64_t i = last + 1; i - last <= kGapLookahead + 1; ++i)
        if (entry_exists(chunk_name(base, i))) {
            found.push_back(i);
            last = i;
        }
    return found;
}

std::vector<std::string> chunks_past_listed(const std::string &checksumFile, uint64_t listed)
{
    const std::string suffix = file_name_part(set_checksum_path(""));
    if (checksumFile.size() <= suffix.size())
        return {};
    // The cut goes by length alone, so the name must end in the suffix.
    const std::string base = checksumFile.substr(0, checksumFile.size() - suffix.size());
    std::vector<std::string> names;
    for (const uint64_t i : chunks_after(base, listed))
        names.push_back(file_name_part(chunk_name(base, i)));
    return names;
}

} // namespace quarnel
