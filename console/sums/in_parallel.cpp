/*
 * Hands out the indices below count from an atomic counter to one or two threads running the same
 * loop; a job's exception is held back and rethrown in the caller once the work has ended.
 */
#include "console/sums/in_parallel.h"

#include "console/cli/threads.h"
#include "console/sums/processors.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace quarnel {

void for_each_in_parallel(size_t count, unsigned threads, const std::function<void(size_t)> &job)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::exception_ptr error;
    auto work = [&] {
        for (size_t i; !stop && (i = next++) < count;) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                // When both threads fail, the first exception recorded is kept.
                if (!error)
                    error = std::current_exception();
                stop = true;
            }
        }
    };
    if (threads > 1 && count > 1 && usable_processors() > 1)
        run_on_two_threads("a second checking thread", work);
    else
        work();
    if (error)
        std::rethrow_exception(error);
}

} // namespace quarnel
