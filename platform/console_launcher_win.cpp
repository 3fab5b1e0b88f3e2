// Windows: the command line text goes to CreateProcessW, which gives the tool a new console.
#include "platform/console_launcher.h"

#include <string>

#include <windows.h>

namespace quarnel {

int startInOwnConsole(const CommandLine& command)
{
    std::wstring text = command.text.toStdWString();  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process))
        return int(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

}  // namespace quarnel
