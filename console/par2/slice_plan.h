// How a split's recovery set is cut, by one rule (README, "Recovery data"):
//   - every chunk is a file of the set, and PAR2 slices never span files;
//   - the slice size divides the chunk size where a multiple of 4 can (a chunk is then a whole
//     number of slices, and only the last chunk's last slice is padded), else every chunk's last
//     slice is padded;
//   - about kTargetSlices input slices in all, as few as the chunks allow and never more than
//     32,768: the encoding costs input bytes × recovery slices in field work, so fewer, larger
//     slices are faster, and a lost chunk costs only its own slices whatever their size;
//   - the recovery slices are PERCENT of the input slices, rounded up, and never fewer than the
//     slices of PERCENT of the chunks (rounded down) as full chunks: a set of N chunks with
//     PERCENT ≥ 100 / N has at least one full chunk's slices to spare, also where its last
//     chunk is shorter.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quarnel::par2 {

constexpr uint32_t kTargetSlices = 256;

struct SliceLayout {
    uint64_t sliceSize = 0;
    uint32_t slicesPerChunk = 0; // of a full chunk
    uint32_t inputSlices = 0;
    uint32_t recoverySlices = 0;
};

// The layout for a file of fileSize bytes in chunks of chunkSize (the last one shorter), with
// PERCENT recovery data; an error text when PAR2 cannot protect that many chunks.
std::variant<SliceLayout, std::string> plan_slices(uint64_t fileSize, uint64_t chunkSize, unsigned percent);

// The slices of a file of `length` bytes.
uint64_t slices_of(uint64_t length, uint64_t sliceSize);

// The recovery slices for PERCENT of the input slices, rounded up, at least one.
uint32_t recovery_slices_for(uint32_t inputSlices, unsigned percent);

// A file of the set: BASE.par2 (no recovery slices) or BASE.volFFF+NNN.par2.
struct SetFileName {
    std::string name;
    uint32_t firstExponent = 0;
    uint32_t count = 0;
};

// BASE.par2, then the volumes as PAR2 tools lay them out by default: 1, 2, 4, ... slices a file
// (the last takes the rest), the numbers padded to the width of the largest.
std::vector<SetFileName> set_file_names(const std::string &baseName, uint32_t recoverySlices);

} // namespace quarnel::par2
