// The chunks of a split: their names, the set found on disk, matched to the entries of its
// checksum file, and copied back.
#pragma once

#include "console/checksum_file/checksum_file.h"
#include "console/files/file_io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnel {

// base + ".001" ... ".999", then ".1000" and up: three digits, more only past 999.
std::string chunk_name(const std::string &base, uint64_t index);

bool ends_with_001(const std::string &path);
// The path without a trailing ".001" (unchanged when it has none).
std::string strip_001(const std::string &path);

struct Chunk {
    std::string path;
    uint64_t size = 0; // when listed
    mode_t mode = 0;
    FileId id;
};

// base.001, base.002, ... as far as they exist, with their sizes; a gap (a later chunk within
// the next ten numbers) is refused.
std::vector<Chunk> find_chunks(const std::string &base);

struct ChunkSums {
    Sums whole;
    std::vector<Sums> chunks; // one for each chunk found, in their order
};

// The entries of sumPath matched by name (written as "x.001", "./x.001", ...) to the chunks found
// of `base`, in any order. Throws, naming the problem: a listed chunk that is missing (input
// error), a chunk that is not listed, no or several entries for the whole file, or chunk sizes
// that do not add up to it (checksum errors).
ChunkSums match_chunk_entries(const std::vector<ChecksumEntry> &entries,
                              const std::vector<Chunk> &chunks, const std::string &base,
                              const std::string &sumPath);

// Appends every chunk to out_fd, each exactly the size it had when listed: a chunk that shrank or
// was rewritten since fails the copy.
void copy_chunks(const std::vector<Chunk> &chunks, NativeFile out_fd, const std::string &out_name,
                 const std::function<void(uint64_t)> &progress);

} // namespace quarnel
