// Ctrl-C, hang-up and termination (on Windows: Ctrl-C, Ctrl-Break, a closed console, log-off
// and shutdown) only raise a flag; long loops poll it so that the partial outputs are removed by
// the normal unwinding path. interrupt_posix.cpp and interrupt_win.cpp install the handlers.
#pragma once

namespace quarnel {

void install_interrupt_handlers();
// What the handlers call: why (non-zero) is the signal or console event.
void raise_interrupt(int why);
// Throws ToolError{kExitInterrupted} when a signal arrived.
void check_interrupted();

} // namespace quarnel
