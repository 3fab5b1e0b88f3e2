#include "console/sums/sum_file.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace quarnel {

namespace {

// Two threads meet here after each pair of slices; the last to arrive runs `onMeet` before
// either goes on. std::barrier would do, but the one of mingw-w64's libstdc++ 12 (Windows, no
// futex) now and then misses the wake-up and leaves a reader waiting for ever.
class Meeting {
public:
    template <typename Fn>
    void arrive_and_wait(Fn onMeet)
    {
        std::unique_lock lock(mutex_);
        const uint64_t round = round_;
        if (++arrived_ == 2) {
            onMeet();
            arrived_ = 0;
            ++round_;
            lock.unlock();
            met_.notify_all();
            return;
        }
        met_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable met_;
    int arrived_ = 0;
    uint64_t round_ = 0;
};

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
    Meeting meeting;
    const auto latch = [&] { stop = failed.load(); };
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
            meeting.arrive_and_wait(latch);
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
        meeting.arrive_and_wait(latch);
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
