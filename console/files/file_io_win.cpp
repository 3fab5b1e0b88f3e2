// Inputs on Windows: opened sharing reads (and deletion, as on Linux) but not writes, so that no
// other program can change an input while it is read; read at offsets through OVERLAPPED.
#include "console/files/file_io.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/files/wide_path.h"

#include <algorithm>
#include <vector>

#include <windows.h>

namespace quarnel {

namespace {

// ReadFile and WriteFile take 32-bit lengths.
constexpr size_t kMaxIo = size_t(1) << 30;

// Splits the offset into its 32-bit halves: 5 GiB (0x140000000) gives Offset 0x40000000 and
// OffsetHigh 1. The handles opened here lack FILE_FLAG_OVERLAPPED, so a call given this structure
// still waits for its result and merely starts at that offset.
OVERLAPPED at_offset(uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset);
    ov.OffsetHigh = DWORD(offset >> 32);
    return ov;
}

// Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
// 0x40000000 give 5 GiB.
uint64_t join64(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }

FileId file_id(const BY_HANDLE_FILE_INFORMATION &info)
{
    return {info.dwVolumeSerialNumber, join64(info.nFileIndexHigh, info.nFileIndexLow)};
}

// Only the last write time goes in, in units of 100 ns; the other fields stay zero, so comparing
// two stamps compares that time alone.
ChangeStamp change_stamp(const BY_HANDLE_FILE_INFORMATION &info)
{
    return {int64_t(join64(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
            0, 0, 0};
}

bool is_folder(const std::wstring &path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so it must be ruled
    // out before that bit is tested.
    const DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

EntryInfo look_up(const std::string &path)
{
    const std::wstring wide = wide_path(path);
    // No access asked for: this works on files that others hold open, and on folders.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // An entry can exist and still refuse to be opened. Its attributes, asked for by name, then
    // settle whether it is there and whether it is a folder, but the id stays zero.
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
    return {true, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, file_id(info)};
}

InputFile::InputFile(const std::string &path) : path_(path)
{
    const std::wstring wide = wide_path(path);
    // Without FILE_SHARE_WRITE the opening also fails when another program already has the file
    // open for writing.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved first, because is_folder() makes calls that can replace it. Opening a folder
        // without FILE_FLAG_BACKUP_SEMANTICS reports the same "access denied" as missing rights,
        // so the attributes have to tell the two apart.
        const DWORD err = GetLastError();
        if (err == ERROR_ACCESS_DENIED && is_folder(wide))
            throw ToolError{kExitInput, path + ": is a folder, not a file"};
        throw_windows_error(kExitInput, path, err);
    }
    take(h);
}

InputFile::InputFile(const std::string &name, NativeFile file) : path_(name)
{
    // The duplicate is limited to reading, whatever the caller's handle allows, and is closed
    // separately from it.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, GENERIC_READ, FALSE,
                         0))
        throw_windows_error(kExitInput, name, GetLastError());
    take(copy);
}

void InputFile::take(NativeFile file)
{
    fd_ = file;
    // Closes the handle itself, since the destructor does not run for an object whose constructor
    // throws.
    auto refuse = [&](ToolError error) {
        CloseHandle(fd_);
        fd_ = kNoFile;
        throw error;
    };
    // Consoles, pipes, serial ports and printers are not files to split or sum.
    if (GetFileType(fd_) != FILE_TYPE_DISK)
        refuse({kExitInput, path_ + ": is not a regular file"});
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(fd_, &info))
        refuse({kExitInput, path_ + ": " + windows_error_text(GetLastError())});
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        refuse({kExitInput, path_ + ": is a folder, not a file"});
    size_ = join64(info.nFileSizeHigh, info.nFileSizeLow);
    if (size_ == 0) {
        // A device or driver file that reports no size yet gives data: every plan rests on the size.
        char probe;
        DWORD got = 0;
        OVERLAPPED ov = at_offset(0);
        // On an empty file this read fails with ERROR_HANDLE_EOF or gets nothing, and the file is
        // accepted.
        if (ReadFile(fd_, &probe, 1, &got, &ov) && got > 0)
            refuse({kExitInput, path_ + ": reports a size of 0 but holds data (a pseudo-file); "
                                        "copy it to a regular file first"});
    }
    id_ = file_id(info);
    // Only the read-only attribute says anything about who may read; outputs get their folder's
    // permissions on Windows, so this is informational.
    mode_ = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    stamp_ = change_stamp(info);
}

void InputFile::check_unchanged() const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(fd_, &info))
        throw_windows_error(kExitInput, path_, GetLastError());
    // The size is compared as well as the stamp, so a different length is noticed even where the
    // write time still reads the same.
    if (join64(info.nFileSizeHigh, info.nFileSizeLow) != size_ || change_stamp(info) != stamp_)
        throw ToolError{kExitInput, path_ + ": changed while being read"};
}

InputFile::~InputFile()
{
    if (fd_ != kNoFile)
        CloseHandle(fd_);
}

void read_at(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        // Built anew each round, so that a short read goes on at the first byte still lacking.
        OVERLAPPED ov = at_offset(offset + done);
        DWORD got = 0;
        // The cap keeps the cast to DWORD exact: a length of 4 GiB would otherwise become 0.
        if (!ReadFile(in.fd(), buf + done, DWORD(std::min(len - done, kMaxIo)), &got, &ov)) {
            const DWORD err = GetLastError();
            // Reading at or past the end with an OVERLAPPED fails with this code instead of
            // succeeding with 0 bytes. Both outcomes are brought to got == 0 and reported as a
            // file that shrank.
            if (err != ERROR_HANDLE_EOF)
                throw_windows_error(kExitInput, in.path() + ": read error", err);
            got = 0;
        }
        if (got == 0)
            throw ToolError{kExitInput, in.path() + ": file shrank while being read"};
        done += got;
    }
}

namespace {

// Repeats until all len bytes are out, each round starting after what the last one wrote. An
// interruption is looked for before every piece.
void write_at(NativeFile out, const std::string &out_name, uint64_t offset, const uint8_t *data,
              size_t len)
{
    size_t done = 0;
    while (done < len) {
        check_interrupted();
        OVERLAPPED ov = at_offset(offset + done);
        DWORD put = 0;
        if (!WriteFile(out, data + done, DWORD(std::min(len - done, kMaxIo)), &put, &ov))
            throw_windows_error(kExitOutput, out_name, GetLastError());
        done += put;
    }
}

} // namespace

void copy_range(const InputFile &in, uint64_t offset, uint64_t len, NativeFile out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress)
{
    // No copy between handles in the kernel here: a buffer of 8 MiB, as the Linux fallback uses.
    constexpr size_t kStep = size_t(8) << 20;
    // A copy shorter than 8 MiB allocates only what it needs. With len 0 the buffer is empty, the
    // loop is skipped and progress is not called.
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(len, kStep)));
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t step = size_t(std::min<uint64_t>(len - done, kStep));
        // read_at() fills the whole step or throws, so write_at() never sends stale bytes left
        // from the step before.
        read_at(in, offset + done, buf.data(), step);
        write_at(out_fd, out_name, out_offset + done, buf.data(), step);
        done += step;
        progress(step);
    }
}

void write_all(NativeFile fd, const std::string &out_name, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        DWORD put = 0;
        // With no OVERLAPPED the bytes go to the handle's current position, so successive calls
        // write one after the other.
        if (!WriteFile(fd, text.data() + done, DWORD(std::min(text.size() - done, kMaxIo)), &put,
                       nullptr))
            throw_windows_error(kExitOutput, out_name, GetLastError());
        done += put;
    }
}

void write_text(NativeFile fd, const std::string &out_name, const std::string &text)
{
    std::string crlf;
    // Leaves room for one added CR per 32 characters; text with shorter lines merely makes the
    // string grow.
    crlf.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        // Each LF gets a CR, even one that already follows a CR, so the text must come with bare
        // LFs. "a\nb\n" grows from 4 to 6 bytes.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    write_all(fd, out_name, crlf);
}

} // namespace quarnel
