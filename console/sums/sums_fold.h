// Folds the per-round totals of a SIMD kernel into the sums; shared by every vector width.
#pragma once

#include "console/sums/sums.h"

namespace quarnel::detail {

// A round of `blocks` blocks of W bytes (W/2 words). Per round the kernel keeps, over the low
// bytes L and high bytes H of each word: their sums SL, SH; the prefix sums PL, PH (the block sums
// of all earlier blocks of the round, added once per block); and the word-weighted sums KL, KH,
// with weight W/2 - j for word j of a block. Byte 2j of a block then has Adler weight 2(W/2 - j),
// byte 2j+1 weight 2(W/2 - j) - 1.
struct RoundTotals {
    uint64_t sl, sh, pl, ph, kl, kh;
};

inline void fold_round(SumAcc &acc, uint64_t blocks, uint64_t width, const RoundTotals &t)
{
    const uint64_t bytes = blocks * width;
    const uint64_t words = bytes / 2;
    uint64_t a1 = acc.a1, a2 = acc.a2, f1 = acc.f1, f2 = acc.f2;
    a2 += bytes * a1 + width * (t.pl + t.ph) + 2 * (t.kl + t.kh) - t.sh;
    a1 += t.sl + t.sh;
    f2 += words * f1 + (width / 2) * (t.pl + 256 * t.ph) + t.kl + 256 * t.kh;
    f1 += t.sl + 256 * t.sh;
    acc.a1 = uint32_t(a1 % kAdlerModulus);
    acc.a2 = uint32_t(a2 % kAdlerModulus);
    acc.f1 = uint32_t(f1 % kFletcherModulus);
    acc.f2 = uint32_t(f2 % kFletcherModulus);
}

// Blocks per round: bounds every 32-bit lane (KL, KH: 2 words x 255 x 32 per block) and every
// 64-bit total well below overflow; see tests for the boundaries.
constexpr uint64_t kBlocksPerRound = 2048;

} // namespace quarnel::detail
