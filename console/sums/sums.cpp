#include "console/sums/sums.h"

#include "console/sums/dispatch.h"

namespace quarnel {

DigestSet Sums::digest_set() const
{
    DigestSet set = 0;
    for (size_t i = 0; i < kDigestAlgos; ++i)
        if (!digests[i].empty())
            set |= digest_bit(i);
    return set;
}

SumState::SumState(SumsKernel kernel, DigestSet digests) : kernel_(kernel ? kernel : best_kernel().kernel)
{
    for (size_t i = 0; i < kDigestAlgos; ++i)
        if (digests & digest_bit(i))
            if (auto d = make_digester(i))
                digesters_.emplace_back(i, std::move(d));
}

void SumState::update(const void *data, size_t len)
{
    auto p = static_cast<const uint8_t *>(data);
    size_ += len;
    if (len == 0)
        return;
    for (auto &d : digesters_)
        d.second->update(p, len);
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

Sums SumState::result()
{
    SumAcc acc = acc_;
    if (pending_) {
        // Adler-32 takes the last byte alone; Fletcher-32 pads it with a zero byte.
        SumAcc adlerOnly = acc_;
        const uint8_t word[2] = {pendingByte_, 0};
        sums_scalar(acc, word, 2);
        adlerOnly.a1 = (adlerOnly.a1 + pendingByte_) % kAdlerModulus;
        adlerOnly.a2 = (adlerOnly.a2 + adlerOnly.a1) % kAdlerModulus;
        acc.a1 = adlerOnly.a1;
        acc.a2 = adlerOnly.a2;
    }
    Sums sums;
    sums.size = size_;
    sums.adler32 = (acc.a2 << 16) | acc.a1;
    sums.fletcher32 = (acc.f2 << 16) | acc.f1;
    for (auto &d : digesters_)
        sums.digest(d.first) = to_hex(d.second->finish());
    digesters_.clear();
    return sums;
}

Sums combine_sums(const Sums &first, const Sums &second)
{
    // Adler-32: a = aA + aB - 1 and b = bA + bB + lenB * (aA - 1), modulo kAdlerModulus. (The
    // moduli in 64 bits: the products below pass 32.)
    constexpr uint64_t kAdlerMod = kAdlerModulus;
    const uint64_t lenB = second.size % kAdlerMod;
    const uint64_t a1A = first.adler32 & 0xffff, a2A = first.adler32 >> 16;
    const uint64_t a1B = second.adler32 & 0xffff, a2B = second.adler32 >> 16;
    const uint64_t a1 = (a1A + a1B + kAdlerMod - 1) % kAdlerMod;
    const uint64_t a2 = (a2A + a2B + lenB * ((a1A + kAdlerMod - 1) % kAdlerMod)) % kAdlerMod;

    // Fletcher-32: s1 = s1A + s1B and s2 = s2A + s2B + wordsB * s1A, modulo kFletcherModulus; an
    // odd last byte of `second` is a word of its own.
    constexpr uint64_t kFletcherMod = kFletcherModulus;
    const uint64_t wordsB = ((second.size + 1) / 2) % kFletcherMod;
    const uint64_t f1A = first.fletcher32 & 0xffff, f2A = first.fletcher32 >> 16;
    const uint64_t f1B = second.fletcher32 & 0xffff, f2B = second.fletcher32 >> 16;
    const uint64_t f1 = (f1A + f1B) % kFletcherMod;
    const uint64_t f2 = (f2A + f2B + wordsB * f1A) % kFletcherMod;

    Sums both;
    both.size = first.size + second.size;
    both.adler32 = uint32_t((a2 << 16) | a1);
    both.fletcher32 = uint32_t((f2 << 16) | f1);
    return both;
}

} // namespace quarnel
