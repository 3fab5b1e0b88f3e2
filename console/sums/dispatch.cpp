/*
 * Lists the kernels built in, each marked with whether it can run here, and picks the last one
 * that can. A wide kernel needs both the processor's support, from CPUID, and its registers saved
 * by the system, from XCR0.
 */
#include "console/sums/dispatch.h"

// The CPU check is needed only when a wide kernel is built in (console/CMakeLists.txt).
#if defined(QUARNEL_KERNEL_AVX2) || defined(QUARNEL_KERNEL_AVX512)
#include <cpuid.h>
#define QUARNEL_X86 1
#endif

namespace quarnel {

namespace {

struct CpuFeatures {
    bool avx2 = false;
    bool avx512bw = false;
};

#ifdef QUARNEL_X86
uint64_t read_xcr0()
{
    uint32_t eax, edx;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (uint64_t(edx) << 32) | eax;
}
#endif

CpuFeatures detect()
{
    CpuFeatures f;
#ifdef QUARNEL_X86
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return f;
    // Without OSXSAVE, xgetbv is an invalid instruction, so this is tested before read_xcr0().
    const bool osxsave = ecx & bit_OSXSAVE;
    const bool avx = ecx & bit_AVX;
    if (!osxsave || !avx)
        return f;
    const uint64_t xcr0 = read_xcr0();
    const bool ymmSaved = (xcr0 & 0x6) == 0x6;            // SSE and AVX state
    // With xcr0 = 0x7, both masks leave 0x6: enough for AVX2, not for AVX-512.
    const bool zmmSaved = (xcr0 & 0xe6) == 0xe6;          // plus opmask and both ZMM halves
    // Leaf 7 is read only where it exists: past the highest leaf, CPUID can return another leaf's
    // data.
    if (__get_cpuid_max(0, nullptr) < 7)
        return f;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    f.avx2 = ymmSaved && (ebx & bit_AVX2);
    f.avx512bw = f.avx2 && zmmSaved && (ebx & bit_AVX512F) && (ebx & bit_AVX512BW);
#endif
    return f;
}

} // namespace

std::vector<KernelVariant> kernel_variants()
{
    [[maybe_unused]] static const CpuFeatures cpu = detect();
    std::vector<KernelVariant> v{{"scalar", sums_scalar, true}};
#ifdef QUARNEL_KERNEL_AVX2
    v.push_back({"avx2", sums_avx2, cpu.avx2});
#endif
#ifdef QUARNEL_KERNEL_AVX512
    v.push_back({"avx512", sums_avx512, cpu.avx512bw});
#endif
    return v;
}

const KernelVariant &best_kernel()
{
    static const KernelVariant best = [] {
        KernelVariant chosen{};
        // The last usable entry wins, so the list must stay in ascending order; scalar is always
        // usable, so a kernel is always chosen.
        for (const KernelVariant &k : kernel_variants())
            if (k.usable)
                chosen = k;
        return chosen;
    }();
    return best;
}

} // namespace quarnel
