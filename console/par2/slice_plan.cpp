#include "console/par2/slice_plan.h"

#include "console/par2/field.h"

#include <algorithm>

namespace quarnel::par2 {

uint64_t slices_of(uint64_t length, uint64_t sliceSize) { return length / sliceSize + (length % sliceSize != 0); }

uint32_t recovery_slices_for(uint32_t inputSlices, unsigned percent)
{
    const uint64_t r = (uint64_t(inputSlices) * percent + 99) / 100;
    return uint32_t(std::max<uint64_t>(1, r));
}

std::variant<SliceLayout, std::string> plan_slices(uint64_t fileSize, uint64_t chunkSize, unsigned percent)
{
    const uint64_t chunks = fileSize == 0 ? 1 : slices_of(fileSize, chunkSize);
    if (chunks > kMaxInputSlices)
        return "a recovery set protects at most " + std::to_string(kMaxInputSlices) + " chunks, and this split makes " +
               std::to_string(chunks) + "; choose a larger chunk size";
    const uint64_t last = fileSize - (chunks - 1) * chunkSize;
    auto total = [&](uint64_t sliceSize, uint64_t perChunk) {
        return (chunks - 1) * perChunk + slices_of(last, sliceSize);
    };
    // Slices a full chunk to aim at, so that the whole set has about kTargetSlices.
    const uint64_t aim = std::clamp<uint64_t>(kTargetSlices / chunks, 1, kMaxInputSlices / chunks);
    SliceLayout layout;
    if (chunkSize % 4 == 0) {
        // The whole number of slices nearest the aim that cuts the chunk into multiples of 4.
        for (uint64_t d = 0; d < aim && layout.sliceSize == 0; ++d)
            for (const uint64_t k : {aim - d, aim + d})
                if (k >= 1 && chunkSize % (4 * k) == 0 && total(chunkSize / k, k) <= kMaxInputSlices) {
                    layout.sliceSize = chunkSize / k;
                    layout.slicesPerChunk = uint32_t(k);
                    break;
                }
    }
    if (layout.sliceSize == 0) {
        // No such cut: about `aim` slices a chunk, its last one padded.
        uint64_t size = std::max<uint64_t>(4, (chunkSize / aim + 3) / 4 * 4);
        while (total(size, slices_of(chunkSize, size)) > kMaxInputSlices)
            size *= 2;
        layout.sliceSize = size;
        layout.slicesPerChunk = uint32_t(slices_of(chunkSize, size));
    }
    layout.inputSlices = uint32_t(total(layout.sliceSize, layout.slicesPerChunk));
    layout.recoverySlices = recovery_slices_for(std::max<uint32_t>(1, layout.inputSlices), percent);
    // PERCENT of the chunks, rounded down, are whole chunks the set survives the loss of, though a
    // shorter last chunk makes PERCENT of the slices fall short of them (10 chunks at 10 %).
    const uint64_t wholeChunks = chunks * percent / 100;
    const uint64_t forWholeChunks = std::min<uint64_t>(wholeChunks * layout.slicesPerChunk, layout.inputSlices);
    layout.recoverySlices = uint32_t(std::max<uint64_t>(layout.recoverySlices, forWholeChunks));
    return layout;
}

std::vector<SetFileName> set_file_names(const std::string &baseName, uint32_t recoverySlices)
{
    std::vector<SetFileName> names{{baseName + ".par2", 0, 0}};
    const size_t width = std::to_string(recoverySlices).size();
    auto padded = [&](uint32_t v) {
        std::string s = std::to_string(v);
        return std::string(width - std::min(width, s.size()), '0') + s;
    };
    uint32_t first = 0;
    for (uint32_t count = 1; first < recoverySlices; count *= 2) {
        const uint32_t n = std::min(count, recoverySlices - first);
        names.push_back({baseName + ".vol" + padded(first) + "+" + padded(n) + ".par2", first, n});
        first += n;
    }
    return names;
}

} // namespace quarnel::par2
