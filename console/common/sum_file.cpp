#include "console/common/sum_file.h"

namespace quarnel {

Sums sum_range(const InputFile &in, uint64_t offset, uint64_t len, Progress *progress)
{
    SumState state;
    read_windows(in, offset, len, [&](const uint8_t *data, size_t n) {
        state.update(data, n);
        if (progress)
            progress->add(n);
    });
    return state.result();
}

} // namespace quarnel
