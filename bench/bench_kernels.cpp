// Kernel micro-benchmarks: every usable checksum kernel (both sums) against zlib's adler32().
#include "console/sums/dispatch.h"
#include "console/sums/sums.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifdef QUARNEL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// Filled once, on the first call, from a fixed seed, so each run and each kernel sums the same
// bytes.
const std::vector<uint8_t> &data()
{
    static const std::vector<uint8_t> d = [] {
        // The spare 64 bytes leave room for the shifted start: the largest size, 4194304, read
        // from index 1 ends at index 4194304, inside the 4194368 bytes.
        std::vector<uint8_t> v((4 << 20) + 64);
        std::mt19937 rng(1);
        for (uint8_t &b : v)
            b = uint8_t(rng());
        return v;
    }();
    return d;
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n : {int64_t(1), int64_t(16), int64_t(64), int64_t(256), int64_t(4096),
                      int64_t(65536), int64_t(262144), int64_t(1) << 20, int64_t(4) << 20})
        b->Arg(n);
}

void bm_kernel(benchmark::State &state, quarnel::SumsKernel kernel)
{
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        // A new state for each pass keeps sums from carrying over; its construction is part of the
        // measured time.
        quarnel::SumState s(kernel);
        s.update(data().data() + 1, n); // an unaligned start, as in real buffers
        benchmark::DoNotOptimize(s.result());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

#ifdef QUARNEL_HAVE_ZLIB
void bm_zlib_adler32(benchmark::State &state)
{
    const size_t n = size_t(state.range(0));
    // Same offset and sizes as the kernels, so the rows compare directly.
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32(1, data().data() + 1, uInt(n)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(bm_zlib_adler32)->Apply(sizes);
#endif

// The kernels are known only at run time, so this constant's initializer registers them before
// main starts; its value has no other use.
const bool registered = [] {
    for (const quarnel::KernelVariant &k : quarnel::kernel_variants())
        if (k.usable)
            benchmark::RegisterBenchmark(("bm_sums_" + std::string(k.name)).c_str(), bm_kernel,
                                         k.kernel)
                ->Apply(sizes);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
