// Stand-in console tool for the Windows launcher tests: records its own file, its working folder
// and its arguments as Windows parsed them from the UTF-16 command line, in UTF-8 and
// NUL-separated, into the file named by QUARNEL_STANDIN_RECORD (written under a temporary name
// and renamed, so a reader never sees half a record).
#include <cstdio>
#include <string>

#include <windows.h>
#include <shellapi.h>

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

}  // namespace

int main()
{
    wchar_t record[4096];
    if (GetEnvironmentVariableW(L"QUARNEL_STANDIN_RECORD", record, 4096) == 0)
        return 2;
    wchar_t module[4096];
    wchar_t folder[4096];
    if (GetModuleFileNameW(nullptr, module, 4096) == 0 || GetCurrentDirectoryW(4096, folder) == 0)
        return 3;
    std::string text = utf8(module) + '\0' + utf8(folder) + '\0';
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 0; argv != nullptr && i < argc; ++i)
        text += utf8(argv[i]) + '\0';

    const std::wstring partial = std::wstring(record) + L".part";
    std::FILE* file = _wfopen(partial.c_str(), L"wb");
    if (file == nullptr)
        return 3;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written || !MoveFileExW(partial.c_str(), record, 0))
        return 3;
    return 0;
}
