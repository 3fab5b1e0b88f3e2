// Work on a list shared by two threads, each taking the next item from a common count.
#pragma once

#include <cstddef>
#include <functional>

namespace quarnel {

// Runs job(i) for every i below count, on `threads` threads (1 or 2; one when this process may
// run on one processor only). The first failure stops the others from taking more items and is
// rethrown once all are done; but a job that ran out of memory while another thread is still at
// work is left to that thread, and run again there (a job may run twice). The one thread left
// goes on with all of them.
void for_each_in_parallel(size_t count, unsigned threads, const std::function<void(size_t)> &job);

} // namespace quarnel
