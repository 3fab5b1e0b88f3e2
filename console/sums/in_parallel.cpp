#include "console/sums/in_parallel.h"

#include "console/cli/threads.h"
#include "console/sums/processors.h"

#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace quarnel {

void for_each_in_parallel(size_t count, unsigned threads, const std::function<void(size_t)> &job)
{
    std::mutex mutex;
    size_t next = 0;
    std::vector<size_t> handedBack; // jobs a thread short of memory left to the other
    unsigned working = 0;           // the threads taking jobs now
    bool stop = false;
    std::exception_ptr error;
    // The next job; none once all are taken or one failed (the thread then stops working).
    auto take = [&]() -> std::optional<size_t> {
        std::lock_guard lock(mutex);
        if (!stop && !handedBack.empty()) {
            const size_t i = handedBack.back();
            handedBack.pop_back();
            return i;
        }
        if (!stop && next < count)
            return next++;
        --working;
        return std::nullopt;
    };
    auto work = [&] {
        {
            std::lock_guard lock(mutex);
            ++working;
        }
        while (const std::optional<size_t> i = take()) {
            try {
                job(*i);
            } catch (const std::bad_alloc &) {
                std::lock_guard lock(mutex);
                // Another thread still at work takes this job over: the memory is its then.
                if (working > 1 && !stop) {
                    handedBack.push_back(*i);
                    --working;
                    return;
                }
                if (!error)
                    error = std::current_exception();
                stop = true;
                --working;
                return;
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
                stop = true;
                --working;
                return;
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
