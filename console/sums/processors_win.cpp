/*
 * Counts the processors in this process's affinity mask, falling back to 1.
 */
#include "console/sums/processors.h"

#include <windows.h>

namespace quarnel {

unsigned usable_processors()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    unsigned count = 0;
    // Each pass clears the lowest set bit, so 0b1101 counts 3.
    for (; process; process &= process - 1)
        ++count;
    return count;
}

} // namespace quarnel
