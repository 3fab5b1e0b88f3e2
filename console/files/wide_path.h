// UTF-8 inside the tools, UTF-16 at the Windows calls. The conversions are plain code so that
// they are tested everywhere; names that are not valid UTF-16 (lone surrogates, which Windows
// allows) travel as WTF-8, so every name a folder listing or a command line gives can be opened.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

std::string utf16_to_utf8(std::u16string_view in);
// Bytes that are not UTF-8 (nor WTF-8) become U+FFFD.
std::u16string utf8_to_utf16(std::string_view in);

#ifdef _WIN32
// A name for the wide Windows calls (plain, without a \\?\ prefix).
inline std::wstring wide_path(std::string_view utf8)
{
    const std::u16string u = utf8_to_utf16(utf8);
    return std::wstring(u.begin(), u.end());
}
inline std::string utf8_of(std::wstring_view wide)
{
    return utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
}
#endif

} // namespace quarnel
