// Windows: the command line text goes to CreateProcessW, which gives the tool a new console.
#include "platform/console_launcher.h"

#include <string>

#include <windows.h>

namespace quarnel {

ConsoleStart startInOwnConsole(const CommandLine& command, const QString& programFolder)
{
    if (command.words.isEmpty() || command.words.first().isEmpty() || programFolder.isEmpty())
        return {ERROR_FILE_NOT_FOUND};
    // The program is named in full, so Windows does not look for it in the current folder.
    const std::wstring program =
        (programFolder + QLatin1Char('\\') + command.words.first()).toStdWString();
    std::wstring text = command.text.toStdWString();  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), text.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process))
        return {int(GetLastError())};
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

// Windows starts no terminal of ours, so nothing is left to tidy.
void removeStaleWatchFolders(std::chrono::seconds) {}

}  // namespace quarnel
