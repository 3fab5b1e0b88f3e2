// The digests of a stream read in order on a thread of its own: a whole file's digest, which no
// part's digest gives, computed beside the work on its parts (a split's chunks, a join's).
#pragma once

#include "console/sums/sums.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace quarnel {

class DigestsInOrder {
public:
    using Feed = std::function<void(const uint8_t *data, size_t len)>;
    // `readInOrder(feed)` runs on the new thread and passes every byte of the stream to feed, in
    // order.
    DigestsInOrder(DigestSet digests, std::function<void(const Feed &feed)> readInOrder);
    // Stops the reading early (at its next piece) and waits for it.
    ~DigestsInOrder();
    DigestsInOrder(const DigestsInOrder &) = delete;
    DigestsInOrder &operator=(const DigestsInOrder &) = delete;

    // Waits for the end; rethrows what stopped the reading. The sums' digests are those asked
    // for, with the stream's size.
    Sums finish();

private:
    struct Stopped {};
    void run();
    DigestSet digests_;
    std::function<void(const Feed &feed)> read_;
    std::atomic<bool> stop_ = false;
    Sums sums_;
    std::exception_ptr error_;
    std::optional<std::thread> thread_; // none: the system could not start one; finish() reads
};

} // namespace quarnel
