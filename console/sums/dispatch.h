// Run-time choice of the checksum kernel from what the CPU and the OS support.
#pragma once

#include "console/sums/sums.h"

#include <string_view>
#include <vector>

namespace quarnel {

struct KernelVariant {
    std::string_view name;  // "scalar", "avx2", "avx512"
    SumsKernel kernel;
    bool usable;            // the CPU has it and the OS saves its registers
};

// Every compiled variant in ascending order, the scalar one first.
std::vector<KernelVariant> kernel_variants();

// The widest usable variant; chosen once.
const KernelVariant &best_kernel();

} // namespace quarnel
