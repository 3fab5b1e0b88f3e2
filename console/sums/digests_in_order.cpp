/*
 * Feeds one stream through a SumState on a thread started by the constructor; finish() joins it,
 * or does the reading itself when no thread could be started, then returns the sums or rethrows
 * the error.
 */
#include "console/sums/digests_in_order.h"

#include "console/cli/threads.h"

namespace quarnel {

DigestsInOrder::DigestsInOrder(DigestSet digests, std::function<void(const Feed &)> readInOrder)
    : digests_(digests), read_(std::move(readInOrder))
{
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
    else
        run(); // here, after the other work, on the one thread there is
    if (error_)
        std::rethrow_exception(error_);
    return sums_;
}

} // namespace quarnel
