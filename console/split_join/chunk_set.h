// The chunks of a split: the set found on disk, matched to the entries of its checksum file, and
// copied back. Their names are in console/checksum_file/split_set.h.
#pragma once

#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/files/file_io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnel {

struct Chunk {
    std::string path;
    uint64_t size = 0; // when listed
    mode_t mode = 0;
    uint32_t group = 0;
    FileId id;
    ChangeStamp stamp; // when listed: a chunk read later must still have it
};

// base.001, base.002, ... as far as they exist, with their sizes; a gap (chunks_after() finds a
// later one) and two chunks that are one file (links) are refused.
std::vector<Chunk> find_chunks(const std::string &base);

// Would a file at `path` be taken for a member of the set of `base` (one of its chunks, whether
// it exists yet or not, its checksum file, or a file of its recovery set)? Looks at the folders, so that "./x.004" and
// "/abs/x.004" are the same as "x.004".
bool is_member_of_set(const std::string &path, const std::string &base);

struct ChunkSums {
    Sums whole;
    std::vector<Sums> chunks; // one for each chunk found, in their order
};

// The entries of sumPath matched by name (written as "x.001", "./x.001", ...) to the chunks found
// of `base`, in any order. Throws, naming the problem: a listed chunk that is missing (input
// error), a chunk that is not listed (checksum error), no or several entries for the whole file,
// a chunk listed twice, or chunk sizes that do not add up to it (the checksum file is unusable).
ChunkSums match_chunk_entries(const std::vector<ChecksumEntry> &entries,
                              const std::vector<Chunk> &chunks, const std::string &base,
                              const std::string &sumPath);

// Opens a chunk again to read it: it must still be the file that was listed, with the same device,
// inode and change stamp (a split that replaces the set meanwhile, or a chunk deleted and
// re-created, makes the join fail, not mix two sets).
InputFile reopen_chunk(const Chunk &chunk);

// Appends every chunk to out_fd, each exactly the size it had when listed: a chunk that shrank,
// was rewritten or replaced since fails the copy.
void copy_chunks(const std::vector<Chunk> &chunks, NativeFile out_fd, const std::string &out_name,
                 const std::function<void(uint64_t)> &progress);

} // namespace quarnel
