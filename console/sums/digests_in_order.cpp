#include "console/sums/digests_in_order.h"

#include "console/cli/threads.h"

#include <new>

namespace quarnel {

namespace {

bool out_of_memory(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

DigestsInOrder::DigestsInOrder(DigestSet digests, std::function<void(const Feed &)> readInOrder)
    : digests_(digests), read_(std::move(readInOrder))
{
    // The library's set-up for these digests is made here, before other threads start: short of
    // memory it fails now, before anything is written.
    (void)SumState(nullptr, digests_);
    thread_ = try_start_thread("a second reader for the whole file's digest", [this] { run(); });
}

DigestsInOrder::~DigestsInOrder()
{
    if (thread_ && thread_->joinable()) {
        // Set before the join, which would otherwise last until the whole stream is read.
        stop_ = true;
        thread_->join();
    }
}

void DigestsInOrder::run()
{
    try {
        SumState state(nullptr, digests_);
        read_([&](const uint8_t *data, size_t len) {
            if (stop_)
                throw Stopped{};
            state.update(data, len);
        });
        sums_ = state.result();
    } catch (const Stopped &) {
    } catch (...) {
        // Kept for finish(), since an exception leaving a thread's function ends the process.
        error_ = std::current_exception();
    }
}

Sums DigestsInOrder::finish()
{
    if (thread_)
        thread_->join();
    // Here, after the other work, on the one thread there is; or again when the thread ran short
    // of memory, which the other work has given back by now.
    if (!thread_ || out_of_memory(error_)) {
        error_ = nullptr;
        run();
    }
    if (error_)
        std::rethrow_exception(error_);
    return sums_;
}

} // namespace quarnel
