/*
 * Adds up input slices times field factors, with the bytes cut among threads. combine_stretch()
 * divides its stretch into parts and hands them to run_tasks(), whose threads draw part numbers
 * from a shared counter. Within a part it goes piece by piece, clearing the outputs there and then
 * adding one input after another, so a single read of an input serves every output.
 * pass_stretches() gives a caller the stretches to run in turn when the outputs do not fit in
 * memory together.
 */
#include "console/par2/combine.h"

#include "console/cli/threads.h"
#include "console/files/file_io.h"
#include "console/sums/processors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace quarnel::par2 {

namespace {

// The outputs' share of a stretch that one task keeps in the cache while adding every input
// (about a core's second-level cache), and the least it is cut into.
constexpr uint64_t kCachedOutputs = 1 << 20;
constexpr uint64_t kLeastPiece = 256;
// Counted in words of two bytes, so the table takes at most 32 MiB.
constexpr uint64_t kMostTabledFactors = 1 << 24;

uint64_t round_up(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

} // namespace

void run_tasks(size_t count, const std::function<void(size_t)> &job, unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, usable_processors());
    threads = unsigned(std::min<size_t>(threads, count));
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::exception_ptr error;
    auto work = [&] {
        // Each index is handed out once. A failure keeps further jobs from starting, but those
        // already running finish.
        for (size_t i; !stop && (i = next++) < count;) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
                stop = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        // The calling thread works too, so the tasks all get their turn even when no helper
        // starts.
        std::optional<std::thread> helper = try_start_thread("another thread for the recovery data", work);
        if (!helper)
            break;
        helpers.push_back(std::move(*helper));
    }
    work();
    // The helpers use this function's locals by reference, so they must end before it returns or
    // throws. After the joins, error is read without the lock.
    for (std::thread &t : helpers)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

void combine_stretch(const std::vector<SliceInput> &inputs, const FactorFn &factor, uint64_t from, uint64_t to,
                     const std::vector<uint8_t *> &outputs, unsigned threads)
{
    if (outputs.empty() || to <= from)
        return;
    const Field &field = Field::get();
    const uint64_t length = to - from;
    // Each task owns a part of the stretch: every output's bytes there, every input's bytes there.
    const unsigned processors = threads ? threads : std::max(1u, usable_processors());
    // With 3 outputs, 1048576 / 3 = 349525 is rounded up to 349568 bytes of each. Multiples of 64
    // keep every piece's start aligned in the outputs.
    const uint64_t piece = std::max<uint64_t>(kLeastPiece, round_up(kCachedOutputs / outputs.size(), kRegionAlign));
    const uint64_t parts = std::max<uint64_t>(1, std::min<uint64_t>(4 * processors, length / piece));
    // For 1000 bytes in 3 parts, 334 becomes 384, and the tasks get 384, 384 and 232 bytes.
    const uint64_t part = round_up((length + parts - 1) / parts, kRegionAlign);
    const size_t tasks = size_t((length + part - 1) / part);
    // The factors once (outputs × inputs words) where they take little memory, else each time.
    const bool tabled = uint64_t(outputs.size()) * inputs.size() <= kMostTabledFactors;
    std::vector<Word> factors(tabled ? outputs.size() * inputs.size() : 0);
    for (size_t o = 0; tabled && o < outputs.size(); ++o)
        for (size_t i = 0; i < inputs.size(); ++i)
            factors[o * inputs.size() + i] = factor(o, i);

    run_tasks(
        tasks,
        [&](size_t t) {
            const uint64_t begin = t * part, end = std::min(length, begin + part);
            AlignedBytes buffer(size_t(round_up(std::min(piece, end - begin), 2)));
            for (uint64_t at = begin; at < end; at += piece) {
                const uint64_t n = std::min(piece, end - at);
                const uint64_t even = round_up(n, 2);
                for (uint8_t *out : outputs)
                    std::memset(out + at, 0, size_t(even));
                const uint64_t sliceAt = from + at; // where the piece is in every slice
                for (size_t i = 0; i < inputs.size(); ++i) {
                    const SliceInput &in = inputs[i];
                    if (sliceAt >= in.length)
                        continue; // zeros
                    const uint64_t real = std::min(n, in.length - sliceAt);
                    const uint8_t *data;
                    // For memory, offset is the slice byte at which the held bytes begin, so it is
                    // subtracted; for a file it is where the slice starts, so it is added below.
                    const uint8_t *held = in.bytes ? in.bytes + (sliceAt - in.offset) : nullptr;
                    // Input is used in place only when aligned, and when all `even` bytes are
                    // really there to be read.
                    if (held && reinterpret_cast<uintptr_t>(held) % 16 == 0 && real == n && n == even) {
                        data = held;
                    } else {
                        if (held)
                            std::memcpy(buffer.data(), held, size_t(real));
                        else
                            read_at(*in.file, in.offset + sliceAt, buffer.data(), size_t(real));
                        // The buffer may still hold the previous input's bytes, which would be
                        // added as if they were this slice's.
                        std::memset(buffer.data() + real, 0, size_t(even - real));
                        data = buffer.data();
                    }
                    for (size_t o = 0; o < outputs.size(); ++o) {
                        // Without the table, several tasks call factor at once, so it must bear
                        // concurrent calls.
                        const Word f = tabled ? factors[o * inputs.size() + i] : factor(o, i);
                        if (f)
                            field.multiply_region(data, outputs[o] + at, f, size_t(even), true);
                    }
                }
            }
        },
        processors);
}

std::vector<std::pair<uint64_t, uint64_t>> pass_stretches(uint64_t sliceSize, size_t outputs, uint64_t memory)
{
    std::vector<std::pair<uint64_t, uint64_t>> passes;
    if (outputs == 0 || sliceSize == 0)
        return passes;
    // 256 MiB for 3 outputs gives 89478464 bytes of each. Too little memory still gives 64 bytes,
    // so the loop below advances.
    uint64_t width = std::max<uint64_t>(kRegionAlign, memory / outputs / kRegionAlign * kRegionAlign);
    if (width >= sliceSize)
        width = sliceSize;
    for (uint64_t from = 0; from < sliceSize; from += width)
        passes.emplace_back(from, std::min(sliceSize, from + width));
    return passes;
}

} // namespace quarnel::par2
