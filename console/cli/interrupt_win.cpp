#include "console/cli/interrupt.h"

#include "console/cli/console_io.h"

#include <windows.h>

namespace quarnel {

namespace {

// Runs on a thread of its own that the system starts. Ctrl-C and Ctrl-Break only raise the flag;
// for a closed console, a log-off or a shutdown the system ends the process when this returns,
// so it waits: the main thread removes the partial outputs and exits, which ends this thread too.
BOOL WINAPI on_control(DWORD event)
{
    raise_interrupt(int(event) + 1);
    wake_answer_reader();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(10000);
    return TRUE;
}

} // namespace

void install_interrupt_handlers() { SetConsoleCtrlHandler(on_control, TRUE); }

} // namespace quarnel
