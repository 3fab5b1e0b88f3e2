// A second thread where the system can start one. Under a memory limit (ulimit -v) the stack of a
// new thread may not fit: the work then runs on one thread instead of failing.
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <thread>

namespace quarnel {

// Starts fn on a thread of its own; nothing when the system cannot start one now (short of memory
// or of threads), or could but would leave too little memory for the work beside it, which one
// line on stderr says the first time: "cannot start <what> (<reason>);
// going on with one". fn reports its own failures: one that escapes it (its buffer could not be
// had) only ends the thread, and the caller's share of the work goes on.
std::optional<std::thread> try_start_thread(const char *what, std::function<void()> fn);

// What a thread of run_on_two_threads needs before its first job (its buffer): nothing when memory
// is short, so that the thread leaves the jobs to the other; the caller checks, once both are
// done, that all were taken.
template <class T>
std::optional<T> own_if_memory_allows()
{
    try {
        return std::optional<T>(std::in_place);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

// Work that runs on a thread of its own beside the caller's (started as try_start_thread does),
// or, where none can be started, here when finish() is called. What the work waits on must let it
// end before a WorkBeside goes: its destructor waits for the thread.
class WorkBeside {
public:
    WorkBeside(const char *what, std::function<void()> work);
    ~WorkBeside();
    WorkBeside(const WorkBeside &) = delete;
    WorkBeside &operator=(const WorkBeside &) = delete;
    // Waits for the work, or does it here without a thread; rethrows what stopped it.
    void finish();

private:
    void run();
    std::function<void()> work_;
    std::exception_ptr error_;
    std::optional<std::thread> thread_;
};

// Runs `work` here and at the same time on a second thread (started as try_start_thread does, so
// without one this thread does all of it); the two share their jobs through what `work` reads.
// Rethrows the first failure, this thread's before the other's, once both are done.
void run_on_two_threads(const char *what, const std::function<void()> &work);

} // namespace quarnel
