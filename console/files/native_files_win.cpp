// The file calls on Windows. Inputs are opened sharing reads (and deletion, as on Linux) but not
// writes, so that no other program can change an input while it is read; reads and writes at an
// offset go through OVERLAPPED. There is no unnamed file, no exchange of two entries and no copy
// inside the kernel between two open files: those calls answer unsupported().
#include "console/files/native_files.h"

#include "console/files/wide_path.h"

#include <algorithm>

#include <windows.h>

namespace quarnel::native {

namespace {

// ReadFile and WriteFile take 32-bit lengths.
constexpr size_t kMaxIo = size_t(1) << 30;

DWORD io_length(size_t len) { return DWORD(std::min(len, kMaxIo)); }

OVERLAPPED at_offset(uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset);
    ov.OffsetHigh = DWORD(offset >> 32);
    return ov;
}

uint64_t join64(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }

FileId file_id(const BY_HANDLE_FILE_INFORMATION &info)
{
    return {info.dwVolumeSerialNumber, join64(info.nFileIndexHigh, info.nFileIndexLow)};
}

bool is_folder(const std::wstring &path)
{
    const DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

Error Error::last() { return of(GetLastError()); }
bool Error::already_exists() const
{
    return failed_ && (code_ == ERROR_ALREADY_EXISTS || code_ == ERROR_FILE_EXISTS);
}
bool Error::not_found() const
{
    return failed_ && (code_ == ERROR_FILE_NOT_FOUND || code_ == ERROR_PATH_NOT_FOUND);
}
bool Error::is_folder() const { return failed_ && code_ == ERROR_DIRECTORY; }
bool Error::interrupted() const { return false; }
bool Error::io_error() const { return failed_ && code_ == ERROR_IO_DEVICE; }

std::string Error::text() const
{
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(code_), 0, reinterpret_cast<wchar_t *>(&text), 0,
                                   nullptr);
    std::wstring wide = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                             wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty())
        return "error " + std::to_string(code_);
    return utf8_of(wide);
}

Error open_input(const std::string &path, NativeFile &file)
{
    const std::wstring wide = wide_path(path);
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder is refused as access denied.
        const DWORD err = GetLastError();
        return Error::of(err == ERROR_ACCESS_DENIED && is_folder(wide) ? ERROR_DIRECTORY : err);
    }
    file = h;
    return {};
}

Error duplicate(NativeFile file, NativeFile &copy)
{
    HANDLE h = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &h, GENERIC_READ, FALSE, 0))
        return Error::last();
    copy = h;
    return {};
}

Error facts(NativeFile file, FileFacts &out)
{
    // Consoles, pipes, serial ports and printers.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        out.kind = FileKind::Other;
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return Error::last();
    out.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    out.size = join64(info.nFileSizeHigh, info.nFileSizeLow);
    out.id = file_id(info);
    // Only the read-only attribute says anything about who may read.
    out.permits = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    out.stamp = {int64_t(join64(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
                 0, 0, 0, 0};
    // The change time moves with every write, rename and attribute change; the creation time
    // would not do, as a file re-created under the same name soon after may inherit it.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        out.stamp.changed = basic.ChangeTime.QuadPart;
    return {};
}

Error read_some_at(NativeFile file, uint64_t offset, void *buf, size_t len, size_t &got)
{
    OVERLAPPED ov = at_offset(offset);
    DWORD n = 0;
    if (!ReadFile(file, buf, io_length(len), &n, &ov) && GetLastError() != ERROR_HANDLE_EOF)
        return Error::last();
    got = n;
    return {};
}

Error write_some_at(NativeFile file, uint64_t offset, const void *data, size_t len, size_t &put)
{
    OVERLAPPED ov = at_offset(offset);
    DWORD n = 0;
    if (!WriteFile(file, data, io_length(len), &n, &ov))
        return Error::last();
    put = n;
    return {};
}

Error write_some(NativeFile file, const void *data, size_t len, size_t &put)
{
    DWORD n = 0;
    if (!WriteFile(file, data, io_length(len), &n, nullptr))
        return Error::last();
    put = n;
    return {};
}

Error copy_some_at(NativeFile, uint64_t, NativeFile, uint64_t, size_t, size_t &)
{
    return Error::lacking(ERROR_NOT_SUPPORTED);
}

Error close(NativeFile file) { return CloseHandle(file) ? Error() : Error::last(); }

EntryInfo look_up(const std::string &path)
{
    const std::wstring wide = wide_path(path);
    // No access asked for: this works on files that others hold open, and on folders.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (is_folder(wide))
            return {true, true, {}};
        return {GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES, false, {}};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return {true, false, {}};
    return {true, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, file_id(info),
            mode_t((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666), 0};
}

bool entry_exists(const std::string &path)
{
    return GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Error check_name_length(const std::string &path)
{
    // A name longer than this is refused as "not found" by some calls (and by wine).
    constexpr size_t kMaxName = 255;
    const size_t slash = path.find_last_of("/\\:");
    const std::wstring name = wide_path(slash == std::string::npos ? path : path.substr(slash + 1));
    return name.size() > kMaxName ? Error::of(ERROR_FILENAME_EXCED_RANGE) : Error();
}

Error create_unnamed(const std::string &, mode_t, NativeFile &)
{
    return Error::lacking(ERROR_NOT_SUPPORTED);
}

Error create_new(const std::string &path, mode_t, NativeFile &file)
{
    const HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Error::last();
    file = h;
    return {};
}

Error name_unnamed(NativeFile, const std::string &) { return Error::lacking(ERROR_NOT_SUPPORTED); }

Error set_permits(NativeFile, mode_t) { return {}; }

Error set_group(NativeFile, uint32_t) { return {}; }

Error move_new(const std::string &from, const std::string &to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing entry at `to` is refused.
    if (!MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), 0))
        return Error::last();
    return {};
}

Error exchange(const std::string &, const std::string &) { return Error::lacking(ERROR_NOT_SUPPORTED); }

Error remove(const std::string &path)
{
    const std::wstring wide = wide_path(path);
    if (DeleteFileW(wide.c_str()))
        return {};
    const DWORD err = GetLastError();
    // A read-only file (an old output moved aside) is deleted only without that attribute.
    if (err == ERROR_ACCESS_DENIED && SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL))
        return DeleteFileW(wide.c_str()) ? Error() : Error::last();
    return Error::of(err);
}

Error list_folder(const std::string &folder, std::vector<std::string> &names)
{
    std::wstring pattern = wide_path(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return Error::last();
    std::vector<std::string> list;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            list.push_back(utf8_of(name));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    names = std::move(list);
    return {};
}

// A run holds its lock file open without sharing deletion or writing; nobody else can open it
// with sharing none while the run lives.
Error create_locked(const std::string &path, const std::string &text, NativeFile &file)
{
    const HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Error::last();
    DWORD put = 0;
    if (!WriteFile(h, text.data(), DWORD(text.size()), &put, nullptr) || put != text.size()) {
        const Error error = Error::last();
        CloseHandle(h);
        DeleteFileW(wide_path(path).c_str());
        return error;
    }
    file = h;
    return {};
}

Error lock_if_free(const std::string &path, NativeFile &file)
{
    const HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Error::last();
    file = h;
    return {};
}

} // namespace quarnel::native
