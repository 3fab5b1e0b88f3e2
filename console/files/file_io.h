// Reading inputs in cache-sized blocks, and copying between files in the kernel.
// The calls that differ live in file_io_posix.cpp and file_io_win.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace quarnel {

// An open file of the system: a descriptor here, a HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void *;
inline NativeFile const kNoFile = reinterpret_cast<void *>(intptr_t(-1)); // INVALID_HANDLE_VALUE
#else
using NativeFile = int;
constexpr NativeFile kNoFile = -1;
#endif

// Which file a name led to when it was opened: another name for the same file has the same id
// (device and inode; on Windows the volume serial number and the file index).
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// What a name leads to now, links followed: nothing, a folder, or a file (with its id).
struct EntryInfo {
    bool found = false;
    bool folder = false;
    FileId id;
};
EntryInfo look_up(const std::string &path);

// When the file was last written or its attributes changed, as the system keeps it.
struct ChangeStamp {
    int64_t written = 0, writtenNs = 0, changed = 0, changedNs = 0;
    bool operator==(const ChangeStamp &) const = default;
};

// An input file opened read-only; refuses folders, FIFOs and other non-regular files without
// waiting on them, and pseudo-files whose size says nothing about their contents.
class InputFile {
public:
    explicit InputFile(const std::string &path);
    // Reads through a copy of an open file (an output read back), shown as `name`.
    InputFile(const std::string &name, NativeFile file);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    NativeFile fd() const { return fd_; }
    uint64_t size() const { return size_; }
    const std::string &path() const { return path_; }
    FileId id() const { return id_; }
    mode_t mode() const { return mode_; }

    // Throws an input error when the file was written to or changed size since it was opened, so
    // that nothing computed from it describes bytes that are no longer there.
    void check_unchanged() const;

private:
    void take(NativeFile file);
    std::string path_;
    NativeFile fd_ = kNoFile;
    uint64_t size_ = 0;
    FileId id_;
    mode_t mode_ = 0;
    ChangeStamp stamp_;
};

// Reads exactly len bytes at offset; a file that ends first (it shrank) is an input error.
void read_at(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len);

using WindowFn = std::function<void(const uint8_t *data, size_t len)>;

// Calls fn for [offset, offset + len) of the file in order, in pieces of 256 KiB (the last one
// shorter), from one reused buffer. A file that shrinks meanwhile is reported as an input error.
void read_windows(const InputFile &in, uint64_t offset, uint64_t len, const WindowFn &fn);

// Same over two files at once, for comparing: fn gets equally long pieces of both.
using PairFn = std::function<void(const uint8_t *a, const uint8_t *b, size_t len)>;
void read_window_pairs(const InputFile &a, const InputFile &b, uint64_t len, const PairFn &fn);

// Copies len bytes from in at offset to the end of out_fd (which is at out_offset), in the kernel
// where possible. progress(bytes) is called after each step.
void copy_range(const InputFile &in, uint64_t offset, uint64_t len, NativeFile out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress);

// Writes all of text to fd or throws an output error naming out_name.
void write_all(NativeFile fd, const std::string &out_name, const std::string &text);
// The same for text made of LF-ended lines, written with the system's line ends (CR LF on
// Windows).
void write_text(NativeFile fd, const std::string &out_name, const std::string &text);

// Calls fn with each line of the file (without its CR LF or LF), reading in blocks; a line longer
// than maxLine is refused with an error of `code` before more is read.
void read_lines(const InputFile &in, size_t maxLine, int code,
                const std::function<void(const std::string &line)> &fn);

} // namespace quarnel
