/*
 * Counts the processors in this process's affinity mask, or those online when the mask cannot be
 * read.
 */
#include "console/sums/processors.h"

#include <sched.h>
#include <unistd.h>

namespace quarnel {

unsigned usable_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell, which becomes one processor.
    return online > 0 ? unsigned(online) : 1;
}

} // namespace quarnel
