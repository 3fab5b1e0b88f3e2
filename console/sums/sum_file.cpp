#include "console/sums/sum_file.h"

#include "console/cli/threads.h"
#include "console/sums/processors.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace quarnel {

namespace {

Sums sum_serial(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress,
                const ReadBuffer *buffer, DigestSet digests = 0)
{
    SumState state(nullptr, digests);
    read_windows(
        in, offset, len,
        [&](const uint8_t *data, size_t n) {
            state.update(data, n);
            if (progress)
                progress->add(n);
        },
        buffer);
    return state.result();
}

// How far a reader may run ahead of the first slice not yet summed, in slices: the parts wait
// here to be combined in order, so memory use stays fixed.
constexpr uint64_t kWindow = 16;

// The slices of a range shared by two readers. Each takes the next slice from a common count, so
// a reader that the system stops for a while (a busy machine) leaves the slices to the other
// instead of holding it up; finished slices are combined in order through a window of kWindow.
class SharedRange {
public:
    SharedRange(const InputFile &in, uint64_t offset, uint64_t len, uint64_t slice, Progress *progress)
        : in_(in), offset_(offset), len_(len), slice_(slice), slices_((len + slice - 1) / slice),
          progress_(progress), parts_(kWindow)
    {
    }

    // One reader's work: slices until none is left or either reader failed.
    void read(const ReadBuffer &buffer)
    {
        for (;;) {
            uint64_t i;
            {
                std::unique_lock lock(mutex_);
                // A slice is only taken while its place in the window is free.
                changed_.wait(lock, [&] { return error_ || next_ >= slices_ || next_ < combined_ + kWindow; });
                if (error_ || next_ >= slices_)
                    return;
                i = next_++;
            }
            Sums part;
            try {
                part = sum_serial(in_, offset_ + i * slice_, std::min(slice_, len_ - i * slice_), nullptr, &buffer);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!error_)
                    error_ = std::current_exception();
                changed_.notify_all();
                return;
            }
            std::lock_guard lock(mutex_);
            parts_[i % kWindow] = {part, true};
            while (parts_[combined_ % kWindow].done) {
                Part &next = parts_[combined_ % kWindow];
                total_ = combine_sums(total_, next.sums);
                if (progress_)
                    progress_->add(next.sums.size);
                next.done = false;
                ++combined_;
            }
            changed_.notify_all();
        }
    }

    Sums result() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (combined_ < slices_)
            throw std::bad_alloc(); // neither reader had memory for its buffer
        return total_;
    }

private:
    struct Part {
        Sums sums;
        bool done = false;
    };
    const InputFile &in_;
    const uint64_t offset_, len_, slice_, slices_;
    Progress *progress_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Part> parts_;
    uint64_t next_ = 0, combined_ = 0;
    Sums total_;
    std::exception_ptr error_;
};

} // namespace

// A single reader spends most of its time copying from the page cache; two readers on two cores
// nearly double the rate, and on a machine where another program keeps a core busy the two
// still get more of the processors than one would.
Sums sum_range(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress,
               const SumSlicing &slicing, const ReadBuffer *buffer, DigestSet digests)
{
    const uint64_t slice = slicing.slice;
    const bool usableSlice = slice > 0 && slice % 2 == 0;
    if (digests || len < slicing.twoReadersFrom || !usableSlice || usable_processors() < 2)
        return sum_serial(in, offset, len, progress, buffer, digests);

    SharedRange range(in, offset, len, slice, progress);
    // Without a second thread (low memory) this one takes every slice; a thread that has no memory
    // for its buffer leaves them to the other.
    std::optional<std::thread> helper = try_start_thread("a second reader", [&] {
        if (const std::optional<ReadBuffer> own = own_if_memory_allows<ReadBuffer>())
            range.read(*own);
    });
    const std::optional<ReadBuffer> own = buffer ? std::nullopt : own_if_memory_allows<ReadBuffer>();
    if (buffer || own)
        range.read(buffer ? *buffer : *own);
    if (helper)
        helper->join();
    return range.result();
}

Sums sum_in_order(const InputFile &in, DigestSet digests, const std::function<void(uint64_t)> &progress)
{
    SumState state(nullptr, digests);
    read_windows(in, 0, in.size(), [&](const uint8_t *data, size_t n) {
        state.update(data, n);
        progress(n);
    });
    return state.result();
}

} // namespace quarnel
