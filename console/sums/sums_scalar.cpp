#include "console/sums/sums.h"

namespace quarnel {

// Bytes between reductions. With 64-bit sums the worst case after this many bytes starting from
// the largest residues is a2 < 65521 + n*65520 + 255*n*(n+1)/2 and f2 < 65535 + (n/2)*65534 +
// 65535*(n/2)*(n/2+1)/2, both far below 2^64 for n = 65536.
constexpr size_t kScalarRun = 65536;

void sums_scalar(SumAcc &acc, const uint8_t *p, size_t len)
{
    uint64_t a1 = acc.a1, a2 = acc.a2, f1 = acc.f1, f2 = acc.f2;
    while (len > 0) {
        const size_t run = len < kScalarRun ? len : kScalarRun;
        for (size_t i = 0; i + 1 < run; i += 2) {
            const uint64_t lo = p[i], hi = p[i + 1];
            a1 += lo;
            a2 += a1;
            a1 += hi;
            a2 += a1;
            f1 += lo | (hi << 8);
            f2 += f1;
        }
        a1 %= kAdlerModulus;
        a2 %= kAdlerModulus;
        f1 %= kFletcherModulus;
        f2 %= kFletcherModulus;
        p += run;
        len -= run;
    }
    acc.a1 = uint32_t(a1);
    acc.a2 = uint32_t(a2);
    acc.f1 = uint32_t(f1);
    acc.f2 = uint32_t(f2);
}

} // namespace quarnel
