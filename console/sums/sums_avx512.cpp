// Built with AVX-512 BW flags only; called only when the dispatcher found AVX-512 BW usable.
#include "console/sums/sums.h"
#include "console/sums/sums_fold.h"

// GCC 12 warns about the deliberately undefined vectors inside the AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace quarnel {

namespace {

uint64_t hsum_epi64(__m512i v)
{
    const __m256i s = _mm256_add_epi64(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
    const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return uint64_t(_mm_cvtsi128_si64(t)) + uint64_t(_mm_extract_epi64(t, 1));
}

uint64_t hsum_epu32(__m512i v)
{
    const __m512i lo = _mm512_unpacklo_epi32(v, _mm512_setzero_si512());
    const __m512i hi = _mm512_unpackhi_epi32(v, _mm512_setzero_si512());
    return hsum_epi64(_mm512_add_epi64(lo, hi));
}

} // namespace

// Gathers 64-byte blocks into totals round by round, has fold_round reduce these into acc, and
// leaves the rest to the narrower kernels. len must be even, as the scalar kernel at the end of
// the chain skips an unpaired last byte.
void sums_avx512(SumAcc &acc, const uint8_t *p, size_t len)
{
    constexpr size_t W = 64;
    // set_epi16 lists the highest lane first, so word 0 gets weight 32 and word 31 weight 1, the
    // W/2 - j that fold_round expects.
    const __m512i weights = _mm512_set_epi16(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                             30, 31, 32);
    const __m512i lowMask = _mm512_set1_epi16(0x00ff);
    const __m512i zero = _mm512_setzero_si512();
    while (len >= W) {
        // A round covers at most 2048 * 64 = 131072 bytes; 200000 bytes are 3125 blocks, done as
        // 2048 and then 1077.
        uint64_t blocks = len / W;
        if (blocks > detail::kBlocksPerRound)
            blocks = detail::kBlocksPerRound;
        __m512i sl = zero, sh = zero, pl = zero, ph = zero, kl = zero, kh = zero;
        for (uint64_t b = 0; b < blocks; ++b) {
            const __m512i x = _mm512_loadu_si512(p);
            const __m512i l = _mm512_and_si512(x, lowMask);
            const __m512i h = _mm512_srli_epi16(x, 8);
            pl = _mm512_add_epi64(pl, sl);
            ph = _mm512_add_epi64(ph, sh);
            sl = _mm512_add_epi64(sl, _mm512_sad_epu8(l, zero));
            sh = _mm512_add_epi64(sh, _mm512_sad_epu8(h, zero));
            // A 32-bit lane gains at most 255 * (32 + 31) = 16065 per block, so a full round stays
            // below 33 million.
            kl = _mm512_add_epi32(kl, _mm512_madd_epi16(l, weights));
            kh = _mm512_add_epi32(kh, _mm512_madd_epi16(h, weights));
            p += W;
        }
        detail::fold_round(acc, blocks, W,
                           {hsum_epi64(sl), hsum_epi64(sh), hsum_epi64(pl), hsum_epi64(ph),
                            hsum_epu32(kl), hsum_epu32(kh)});
        // Once the loop ends, at most 63 bytes remain: of 240 bytes, 192 are done here, the AVX2
        // kernel takes 32 and the scalar one 16.
        len -= blocks * W;
    }
    // The AVX2 kernel takes the tail; it is present on every CPU with AVX-512 BW.
    sums_avx2(acc, p, len);
}

} // namespace quarnel
