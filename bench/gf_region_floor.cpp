// The floor of the recovery rows: gf-complete's own region multiply-add over the same slices,
// and nothing else. FILE (in the page cache, mapped) is cut into slices of SLICE bytes, each
// chunk of CHUNK bytes on its own as PAR2 cuts files; every input slice is multiplied into each
// of RECOVERY accumulators, on every processor, each thread owning a stretch of the slices'
// bytes that stays in its cache (as the tools' own work is cut). No hashing, no writing.
//
//   gf_region_floor FILE CHUNK SLICE RECOVERY
extern "C" {
#include <gf_complete.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: gf_region_floor FILE CHUNK SLICE RECOVERY\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const uint64_t size = uint64_t(st.st_size), chunk = std::strtoull(argv[2], nullptr, 10),
                   slice = std::strtoull(argv[3], nullptr, 10);
    const unsigned recovery = unsigned(std::strtoul(argv[4], nullptr, 10));
    auto *data = static_cast<const uint8_t *>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
    if (data == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    gf_t gf;
    if (!gf_init_easy(&gf, 16))
        return 1;
    // The input slices: where each starts, and how much of it the file holds.
    std::vector<std::pair<uint64_t, uint64_t>> slices;
    for (uint64_t c = 0; c < size; c += chunk)
        for (uint64_t at = c; at < std::min(size, c + chunk); at += slice)
            slices.emplace_back(at, std::min({slice, size - at, c + chunk - at}));
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t piece = std::max<uint64_t>(256, (uint64_t(1) << 20) / recovery / 64 * 64);
    const uint64_t part = (slice / (4 * threads) + 63) / 64 * 64;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto *acc = static_cast<uint8_t *>(::operator new(recovery * piece, std::align_val_t(64)));
            std::vector<uint8_t> tail(piece + 64);
            for (uint64_t begin = t * part; begin < slice; begin += threads * part)
                for (uint64_t at = begin; at < std::min(slice, begin + part); at += piece) {
                    const uint64_t n = std::min({piece, slice - at, begin + part - at});
                    std::memset(acc, 0, recovery * piece);
                    for (size_t i = 0; i < slices.size(); ++i) {
                        if (at >= slices[i].second)
                            continue;
                        const uint64_t real = std::min(n, slices[i].second - at);
                        for (unsigned r = 0; r < recovery; ++r)
                            gf.multiply_region.w32(&gf, const_cast<uint8_t *>(data + slices[i].first + at),
                                                   acc + r * piece, gf_val_32_t(2 + (i * 7 + r) % 65530),
                                                   int(real & ~uint64_t(1)), 1);
                    }
                }
            ::operator delete(acc, std::align_val_t(64));
        });
    for (std::thread &t : pool)
        t.join();
    return 0;
}
