// Size, Adler-32 and Fletcher-32 of a file (or a range of it) in one pass.
#pragma once

#include "console/common/file_io.h"
#include "console/common/progress.h"
#include "console/common/sums.h"

namespace quarnel {

Sums sum_range(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress);
inline Sums sum_file(const InputFile &in, Progress *progress)
{
    return sum_range(in, 0, in.size(), progress);
}

} // namespace quarnel
