// Size, Adler-32 and Fletcher-32 of a file (or a range of it) in one pass.
#pragma once

#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/sums/sums.h"

#include <functional>

namespace quarnel {

// How a long range is shared between two readers: slices taken from a common count, once the
// range is long enough to pay for the second thread. The tools use the defaults; tests pass
// small sizes so that a few KiB take the same paths.
struct SumSlicing {
    uint64_t slice = uint64_t(4) << 20;           // even, so Fletcher-32 words never straddle two
    uint64_t twoReadersFrom = uint64_t(64) << 20; // shorter ranges are read by one reader
};

// `buffer`: the calling thread's own, reused (else the call makes one). `digests`: those to
// compute beside the sums, in the same pass; they take the bytes in order, so a range with
// digests is read by one reader.
Sums sum_range(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress,
               const SumSlicing &slicing = {}, const ReadBuffer *buffer = nullptr,
               DigestSet digests = 0);
inline Sums sum_file(const InputFile &in, Progress *progress, const SumSlicing &slicing = {})
{
    return sum_range(in, 0, in.size(), progress, slicing);
}
inline Sums sum_file(const InputFile &in, Progress *progress, DigestSet digests)
{
    return sum_range(in, 0, in.size(), progress, {}, nullptr, digests);
}

// One reader in order, for a file read beside another: the sums and `digests` of the whole file,
// `progress(bytes)` after each piece.
Sums sum_in_order(const InputFile &in, DigestSet digests, const std::function<void(uint64_t)> &progress);

} // namespace quarnel
