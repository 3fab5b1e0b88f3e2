// Built with -mavx2 only; called only when the dispatcher found AVX2 usable.
#include "console/sums/sums.h"
#include "console/sums/sums_fold.h"

#include <immintrin.h>

namespace quarnel {

namespace {

uint64_t hsum_epi64(__m256i v)
{
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_extract_epi64(s, 1));
}

// Widens each 32-bit lane to 64 bits before adding, so the total cannot wrap at 2^32; the order in
// which unpack leaves the lanes does not matter to a sum.
uint64_t hsum_epu32(__m256i v)
{
    const __m256i lo = _mm256_unpacklo_epi32(v, _mm256_setzero_si256());
    const __m256i hi = _mm256_unpackhi_epi32(v, _mm256_setzero_si256());
    return hsum_epi64(_mm256_add_epi64(lo, hi));
}

} // namespace

void sums_avx2(SumAcc &acc, const uint8_t *p, size_t len)
{
    constexpr size_t W = 32;
    const __m256i weights = _mm256_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i lowMask = _mm256_set1_epi16(0x00ff);
    const __m256i zero = _mm256_setzero_si256();
    while (len >= W) {
        uint64_t blocks = len / W;
        if (blocks > detail::kBlocksPerRound)
            blocks = detail::kBlocksPerRound;
        // The totals restart at zero each round, since fold_round has already taken the earlier
        // ones into acc.
        __m256i sl = zero, sh = zero, pl = zero, ph = zero, kl = zero, kh = zero;
        for (uint64_t b = 0; b < blocks; ++b) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            // Words are little-endian, so l holds bytes 0, 2, 4 and so on, and h bytes 1, 3, 5.
            // Each is at most 255, which the signed madd below takes as non-negative.
            const __m256i l = _mm256_and_si256(x, lowMask);
            const __m256i h = _mm256_srli_epi16(x, 8);
            // Must come before sl and sh grow, so that a block stays out of its own prefix: block
            // sums 5, 7, 2 give 0 + 5 + 12 = 17.
            pl = _mm256_add_epi64(pl, sl);
            ph = _mm256_add_epi64(ph, sh);
            sl = _mm256_add_epi64(sl, _mm256_sad_epu8(l, zero));
            sh = _mm256_add_epi64(sh, _mm256_sad_epu8(h, zero));
            kl = _mm256_add_epi32(kl, _mm256_madd_epi16(l, weights));
            kh = _mm256_add_epi32(kh, _mm256_madd_epi16(h, weights));
            p += W;
        }
        detail::fold_round(acc, blocks, W,
                           {hsum_epi64(sl), hsum_epi64(sh), hsum_epi64(pl), hsum_epi64(ph),
                            hsum_epu32(kl), hsum_epu32(kh)});
        len -= blocks * W;
    }
    // Fewer than 32 bytes are left: 100 bytes make 3 blocks and leave 4 for here.
    sums_scalar(acc, p, len);
}

} // namespace quarnel
