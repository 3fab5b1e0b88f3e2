// Adler-32 and Fletcher-32 computed together in one pass.
#pragma once

#include "console/digests/digest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarnel {

// Adler-32 (RFC 1950): a1 starts at 1, a2 at 0, both modulo the largest prime below 2^16.
constexpr uint32_t kAdlerModulus = 65521;
// Fletcher-32: 16-bit little-endian words, both sums modulo 2^16 - 1 starting at 0, kept in
// 0..65534; an odd final byte is padded with a zero byte.
constexpr uint32_t kFletcherModulus = 65535;

// The running sums of both; the result of each is (sum2 << 16) | sum1.
struct SumAcc {
    uint32_t a1 = 1;
    uint32_t a2 = 0;
    uint32_t f1 = 0;
    uint32_t f2 = 0;
};

// A kernel folds an even number of bytes (whole 16-bit words) into the sums.
using SumsKernel = void (*)(SumAcc &, const uint8_t *, size_t);

void sums_scalar(SumAcc &acc, const uint8_t *data, size_t len);
// The wide kernels exist only in builds that switch them on (console/CMakeLists.txt).
#ifdef QUARNEL_KERNEL_AVX2
void sums_avx2(SumAcc &acc, const uint8_t *data, size_t len);
#endif
#ifdef QUARNEL_KERNEL_AVX512
void sums_avx512(SumAcc &acc, const uint8_t *data, size_t len);
#endif

// The facts of a file's bytes: its size and both sums, and the digests that were asked for (or
// listed), each in lower-case hex ("" when not there).
struct Sums {
    uint64_t size = 0;
    uint32_t adler32 = 1;
    uint32_t fletcher32 = 0;
    std::array<std::string, kDigestAlgos> digests;

    // By the digest's position in kDigests.
    const std::string &digest(size_t slot) const { return digests[slot]; }
    std::string &digest(size_t slot) { return digests[slot]; }
    DigestSet digest_set() const;
    bool operator==(const Sums &) const = default;
};

// The sums of `first` followed by `second`, from the sums of each. `first.size` must be even, so
// that its Fletcher-32 words end where `second` begins. Digests do not combine: the result has
// none.
Sums combine_sums(const Sums &first, const Sums &second);

// Streaming state: takes pieces of any length, carrying an odd byte over to the next piece; the
// digests asked for are computed from the same pieces, in the same pass.
class SumState {
public:
    explicit SumState(SumsKernel kernel = nullptr, DigestSet digests = 0);
    void update(const void *data, size_t len);
    // Once: the digests are spent after.
    Sums result();

private:
    SumsKernel kernel_;
    std::vector<std::pair<size_t, std::unique_ptr<Digester>>> digesters_;
    SumAcc acc_;
    uint64_t size_ = 0;
    bool pending_ = false;
    uint8_t pendingByte_ = 0;
};

} // namespace quarnel
