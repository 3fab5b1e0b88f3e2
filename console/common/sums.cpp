/*
 * Keeps running Adler-32 and Fletcher-32 sums over data that arrives in pieces of any length,
 * carrying an odd last byte over so that the kernel gets whole two-byte words.
 */
#include "console/common/sums.h"

#include "console/common/dispatch.h"

namespace quarnel {

SumState::SumState(SumsKernel kernel) : kernel_(kernel ? kernel : best_kernel().kernel) {}

void SumState::update(const void *data, size_t len)
{
    auto p = static_cast<const uint8_t *>(data);
    size_ += len;
    if (len == 0)
        return;
    // Updates of 3 and 5 bytes: the first leaves one byte pending, the second pairs it with its
    // own first byte and hands the other 4 to the kernel.
    if (pending_) {
        const uint8_t word[2] = {pendingByte_, p[0]};
        sums_scalar(acc_, word, 2);
        pending_ = false;
        ++p;
        --len;
    }
    const size_t even = len & ~size_t(1);
    kernel_(acc_, p, even);
    if (len != even) {
        pending_ = true;
        pendingByte_ = p[even];
    }
}

Sums SumState::result() const
{
    // Works on copies, so more data may follow a call.
    SumAcc acc = acc_;
    if (pending_) {
        // Adler-32 takes the last byte alone; Fletcher-32 pads it with a zero byte.
        SumAcc adlerOnly = acc_;
        const uint8_t word[2] = {pendingByte_, 0};
        sums_scalar(acc, word, 2);
        adlerOnly.a1 = (adlerOnly.a1 + pendingByte_) % 65521;
        adlerOnly.a2 = (adlerOnly.a2 + adlerOnly.a1) % 65521;
        acc.a1 = adlerOnly.a1;
        acc.a2 = adlerOnly.a2;
    }
    return {size_, (acc.a2 << 16) | acc.a1, (acc.f2 << 16) | acc.f1};
}

} // namespace quarnel
