#include "console/cli/interrupt.h"

#include <csignal>
#include <initializer_list>

namespace quarnel {

namespace {
void on_signal(int sig) { raise_interrupt(sig); }
} // namespace

void install_interrupt_handlers()
{
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked read of the answer returns EINTR
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    // A closed terminal must not kill us halfway: writes then fail with EPIPE and are reported.
    signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) writes then fail with EFBIG, handled like a full disk,
    // instead of the signal killing us with the temporary files still in place.
    signal(SIGXFSZ, SIG_IGN);
}

} // namespace quarnel
