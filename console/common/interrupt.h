// Ctrl-C, hang-up and termination only raise a flag; long loops poll it so that the partial
// outputs are removed by the normal unwinding path.
#pragma once

namespace quarnel {

void install_interrupt_handlers();
bool interrupted();
// Throws ToolError{kExitInterrupted} when a signal arrived.
void check_interrupted();

} // namespace quarnel
