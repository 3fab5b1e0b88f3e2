/*
 * Turns a Windows error number into UTF-8 text and throws it as a ToolError, after the caller's
 * words and a colon.
 */
#include "console/cli/errors.h"

#include "console/files/wide_path.h"

#include <windows.h>

namespace quarnel {

std::string windows_error_text(unsigned long err)
{
    wchar_t *text = nullptr;
    // The system allocates the buffer, hence the pointer's address in the cast and the LocalFree()
    // below. Inserts are ignored because no arguments are passed for them.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring wide = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        LocalFree(text);
    // System messages usually end in a full stop and a line break, which would break up a one-line
    // report.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                             wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty())
        return "error " + std::to_string(err);
    return utf8_of(wide);
}

void throw_windows_error(int code, const std::string &what, unsigned long err)
{
    throw ToolError{code, what + ": " + windows_error_text(err)};
}

} // namespace quarnel
