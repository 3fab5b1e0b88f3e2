#include "console/common/sum_file.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <thread>

namespace quarnel {

namespace {

Sums sum_serial(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress)
{
    SumState state;
    read_windows(in, offset, len, [&](const uint8_t *data, size_t n) {
        state.update(data, n);
        if (progress)
            progress->add(n);
    });
    return state.result();
}

} // namespace

// A single reader spends most of its time copying from the page cache; two readers on two cores
// nearly double the rate. The readers take the slices in turn (the main thread the even ones, a
// helper thread the odd ones) and meet after each pair, so the file is still read front to back,
// the parts are combined in order and memory use stays fixed.
Sums sum_range(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress,
               const SumSlicing &slicing)
{
    const uint64_t slice = slicing.slice;
    const bool usableSlice = slice > 0 && slice % 2 == 0;
    if (len < slicing.twoReadersFrom || !usableSlice || std::thread::hardware_concurrency() < 2)
        return sum_serial(in, offset, len, progress);

    const uint64_t slices = (len + slice - 1) / slice;
    const uint64_t rounds = (slices + 1) / 2;
    auto sliceLen = [&](uint64_t i) { return std::min(slice, len - i * slice); };

    // A failure in either reader stops both after the current pair; the flag is latched while
    // both wait, so they leave at the same meeting.
    std::atomic<bool> failed{false};
    bool stop = false;
    std::barrier meeting(2, [&]() noexcept { stop = failed.load(); });
    std::exception_ptr mainError, helperError;
    Sums helperSums[2];  // one slot for the pair being combined, one for the pair being read

    std::thread helper([&] {
        for (uint64_t r = 0; r < rounds; ++r) {
            const uint64_t i = 2 * r + 1;
            if (i < slices && !failed.load()) {
                try {
                    helperSums[r % 2] = sum_serial(in, offset + i * slice, sliceLen(i), nullptr);
                } catch (...) {
                    helperError = std::current_exception();
                    failed = true;
                }
            }
            meeting.arrive_and_wait();
            if (stop)
                return;
        }
    });

    Sums total{0, 1, 0};
    for (uint64_t r = 0; r < rounds; ++r) {
        const uint64_t i = 2 * r;
        Sums mine{0, 1, 0};
        if (!failed.load()) {
            try {
                mine = sum_serial(in, offset + i * slice, sliceLen(i), progress);
            } catch (...) {
                mainError = std::current_exception();
                failed = true;
            }
        }
        meeting.arrive_and_wait();
        if (stop)
            break;
        total = combine_sums(total, mine);
        if (i + 1 < slices) {
            total = combine_sums(total, helperSums[r % 2]);
            if (progress)
                progress->add(sliceLen(i + 1));
        }
    }
    helper.join();
    if (mainError)
        std::rethrow_exception(mainError);
    if (helperError)
        std::rethrow_exception(helperError);
    return total;
}

} // namespace quarnel
