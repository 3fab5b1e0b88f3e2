#include "console/cli/console_io.h"

#include "common/console_tools.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/files/wide_path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace quarnel {

namespace {

bool is_console(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The console's output mode belongs to whoever shares the console (cmd.exe after we end): put
// back as found.
DWORD g_savedErrMode = 0;
bool g_progress = false;
bool g_outLost = false;
// While read_answer_line() waits on the console.
std::atomic<bool> g_asking{false};

void restore_console()
{
    if (g_progress)
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), g_savedErrMode);
}

// Text for a console goes out as UTF-16, whatever its code page; other handles take the bytes
// through the C runtime's text-mode stream (CR LF line ends).
bool print_to(FILE *stream, DWORD which, std::string_view text)
{
    if (!is_console(which))
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    std::fflush(stream);
    std::string lines;
    lines.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    const std::u16string wide = utf8_to_utf16(lines);
    const HANDLE handle = GetStdHandle(which);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD put = 0;
        const DWORD len = DWORD(std::min<size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(handle, wide.data() + done, len, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

std::vector<std::string> command_line_words(int, char **)
{
    std::vector<std::string> words;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return words;
    for (int i = 1; i < count; ++i)
        words.push_back(utf8_of(wide[i]));
    LocalFree(wide);
    return words;
}

void prepare_console_streams()
{
    // Text mode, chosen rather than left to the runtime: every "\n" printed reaches a console or
    // a redirected file as CR LF, as Windows programs write lines. Nothing binary goes to them.
    // (A stream without a handle, as a program started without a console has, is left alone.)
    for (FILE *stream : {stdout, stderr})
        if (_fileno(stream) >= 0)
            _setmode(_fileno(stream), _O_TEXT);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (GetConsoleMode(err, &g_savedErrMode))
        g_progress = SetConsoleMode(err, g_savedErrMode | ENABLE_PROCESSED_OUTPUT |
                                             ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    std::atexit(restore_console);
}

bool stdin_is_terminal() { return is_console(STD_INPUT_HANDLE); }

bool stdout_is_terminal() { return is_console(STD_OUTPUT_HANDLE); }

ProgressStyle stderr_progress_style() { return g_progress ? ProgressStyle::Ansi : ProgressStyle::None; }

void print_out(std::string_view text)
{
    if (!print_to(stdout, STD_OUTPUT_HANDLE, text))
        g_outLost = true;
}

void print_err(std::string_view text)
{
    print_to(stderr, STD_ERROR_HANDLE, text);
    std::fflush(stderr);
}

void print_question(std::string_view text)
{
    print_err(text);
    if (is_console(STD_ERROR_HANDLE))
        return;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    std::string lines;
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    const std::u16string wide = utf8_to_utf16(lines);
    DWORD put = 0;
    (void)WriteConsoleW(console, wide.data(), DWORD(wide.size()), &put, nullptr);
    CloseHandle(console);
}

bool standard_output_ok() { return std::fflush(stdout) == 0 && !std::ferror(stdout) && !g_outLost; }

void wake_answer_reader()
{
    if (!g_asking.load())
        return;
    // An Enter typed on the reader's behalf ends its line; the raised flag then decides.
    INPUT_RECORD keys[2]{};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys, 2, &written);
}

std::optional<std::string> read_answer_line()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring answer;
    g_asking = true;
    struct Done {
        ~Done() { g_asking = false; }
    } done;
    for (;;) {
        wchar_t buf[64];
        DWORD got = 0;
        const BOOL ok = ReadConsoleW(in, buf, DWORD(std::size(buf)), &got, nullptr);
        if (!ok || got == 0) {
            // Ctrl-C ends the read before the control thread has raised the flag: give it time.
            Sleep(100);
            check_interrupted();
            if (answer.empty())
                return std::nullopt;
            break;
        }
        answer.append(buf, got);
        check_interrupted();
        const size_t end = answer.find(L'\n');
        if (end != std::wstring::npos) {
            answer.erase(end);
            break;
        }
        if (answer.size() > 4096) // no answer is that long; the rest cannot make it a yes
            break;
    }
    if (!answer.empty() && answer.back() == L'\r')
        answer.pop_back();
    return utf8_of(answer);
}

void hold_own_console(const char *name, int status)
{
    DWORD processes[2];
    const HWND window = GetConsoleWindow();
    if (GetConsoleProcessList(processes, 2) != 1 || window == nullptr || !IsWindowVisible(window) ||
        !stdin_is_terminal())
        return;
    std::fflush(stdout);
    // Wherever the focus is, the taskbar shows that the tool has ended, and the title how.
    std::string outcome = "exit status " + std::to_string(status);
    for (const ExitStatusRow &row : kExitStatuses)
        if (row.code == status)
            outcome = with_tool_words(row.brief, console_tool_name(ConsoleTool::Compare), "--check");
    SetConsoleTitleW(wide_path(std::string(name) + " \xe2\x80\x94 " + outcome).c_str());
    FLASHWINFO flash{sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
    std::string line = "\n";
    line += name;
    line += " ended with exit status " + std::to_string(status) + ". Press Enter to close this window. ";
    print_err(line);
    // Keys typed while the tool worked must not close the window before the report is read.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    try {
        read_answer_line();
    } catch (const ToolError &) { // Ctrl-C closes it too
    }
}

} // namespace quarnel
