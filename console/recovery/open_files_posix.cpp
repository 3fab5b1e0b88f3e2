/*
 * Raises the process's soft limit on open files to its hard one and returns the limit in force; a
 * refused raise leaves the old one.
 */
#include "console/recovery/open_files.h"

#include <sys/resource.h>

namespace quarnel::par2 {

uint64_t raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_cur);
}

} // namespace quarnel::par2
