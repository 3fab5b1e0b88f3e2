#include "console/cli/interrupt.h"

#include "console/cli/errors.h"

#include <atomic>

namespace quarnel {

namespace {
// Set from a signal handler (Linux) or from the console's control thread (Windows).
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
} // namespace

void raise_interrupt(int why) { g_signal.store(why); }

void check_interrupted()
{
    if (g_signal.load() != 0)
        throw ToolError{kExitInterrupted, "interrupted"};
}

} // namespace quarnel
