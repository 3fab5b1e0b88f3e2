// The one computation of recovery data: output slices that are sums of input slices times
// factors of the field, over a stretch [from, to) of the slices' bytes. Encoding is outputs =
// recovery slices; rebuilding, outputs = the lost slices. The work is cut by stretches of the
// slices' bytes, one task each, on every processor: each task holds its outputs' stretch in the
// cache while it adds every input into it, and no two tasks write the same bytes.
#pragma once

#include "console/par2/field.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quarnel {
class InputFile;
}

namespace quarnel::par2 {

// An input slice: `length` bytes of `file` at `offset`; or of memory, `bytes` holding the slice
// from its byte `offset` on. Past `length` the slice is zeros (a file's last slice).
struct SliceInput {
    const InputFile *file = nullptr;
    const uint8_t *bytes = nullptr;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// The factor of input `in` in output `out`.
using FactorFn = std::function<Word(size_t out, size_t in)>;

// outputs[o] receives, for the slice bytes [from, to), the sum over the inputs of
// factor(o, i) × input i. Each outputs[o] holds to - from bytes (plus padding to an even count),
// aligned (AlignedBytes), and is overwritten. `threads` 0: all processors this process may use.
void combine_stretch(const std::vector<SliceInput> &inputs, const FactorFn &factor, uint64_t from, uint64_t to,
                     const std::vector<uint8_t *> &outputs, unsigned threads = 0);

// Runs job(i) for i below count on `threads` threads (0: every processor this process may use);
// the first failure stops the rest and is rethrown.
void run_tasks(size_t count, const std::function<void(size_t)> &job, unsigned threads = 0);

// How many bytes of slice data one pass holds at most: the recovery data (or the lost slices)
// beyond this are made in several passes over the inputs, each for a stretch of the slices.
constexpr uint64_t kPassMemory = 256ull << 20;

// The stretches [from, to) of a slice of `sliceSize` bytes for `outputs` slices held at once
// within `memory` bytes: one when all fit.
std::vector<std::pair<uint64_t, uint64_t>> pass_stretches(uint64_t sliceSize, size_t outputs,
                                                          uint64_t memory = kPassMemory);

} // namespace quarnel::par2
