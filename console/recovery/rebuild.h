// Rebuilding the lost slices of a scanned set from its recovery slices: as many recovery slices
// as slices are lost, the matrix of their factors inverted once (gf-complete's region multiply
// does the row work), then, a stretch of the slices at a time within kPassMemory,
//   R'_e = R_e + sum over the whole slices k of c_k^e × D_k      (every input, on every processor)
//   D_lost = inverse × R'                                          (in memory)
// and each rebuilt slice checked against its MD5 in the set before it is used.
#pragma once

#include "console/par2/reader.h"
#include "console/recovery/scan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarnel::par2 {

// A lost input slice: its file (index in the set) and slice there.
struct LostSlice {
    size_t file;
    uint32_t slice;
};

std::vector<LostSlice> lost_slices(const SetScan &scan);

// At most this many lost slices are rebuilt at once (the matrix and its inversion grow as the
// square and the cube of it).
constexpr uint32_t kMaxRebuiltSlices = 8192;

// Rebuilds every lost slice; sink(lost index, from, bytes, length) gets [from, from + length) of
// each (the slice's bytes, zero padding included), stretch by stretch in order. Throws
// (kExitVerify) when the recovery slices do not give the slices their MD5 says, or when the set's
// slices do not solve.
void rebuild_lost(const RecoverySet &set, const SetScan &scan, const std::vector<LostSlice> &lost,
                  const std::function<void(size_t, uint64_t, const uint8_t *, size_t)> &sink,
                  const std::function<void(uint64_t)> &progress, uint64_t passMemory = 0);

} // namespace quarnel::par2
