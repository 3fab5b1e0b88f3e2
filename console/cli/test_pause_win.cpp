#include "console/cli/test_pause.h"

namespace quarnel {

// Windows has no stop signal; the races are tested on Linux.
void test_pause(const char *) {}

} // namespace quarnel
