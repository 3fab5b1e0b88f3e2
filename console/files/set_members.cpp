/*
 * Walks up from `last`; each chunk found restarts the count of missing numbers.
 */
#include "console/files/set_members.h"

#include "console/checksum_file/split_set.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"

namespace quarnel {

std::vector<uint64_t> chunks_after(const std::string &base, uint64_t last)
{
    std::vector<uint64_t> found;
    // With `last` 3 it tries 4 to 14, so ten may be missing.
    for (uint64_t i = last + 1; i - last <= kGapLookahead + 1; ++i)
        if (entry_exists(chunk_name(base, i))) {
            found.push_back(i);
            last = i;
        }
    return found;
}

} // namespace quarnel
