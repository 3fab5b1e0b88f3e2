/*
 * Stops the whole process at the point the environment names, until a signal continues it.
 */
#include "console/cli/test_pause.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace quarnel {

void test_pause(const char *point)
{
    const char *wanted = std::getenv("QUARNEL_TEST_PAUSE");
    if (wanted && std::strcmp(wanted, point) == 0)
        std::raise(SIGSTOP);
}

} // namespace quarnel
