// Inputs: opened and checked, read in cache-sized blocks, copied between files in the kernel where
// it can; and text written to outputs. The system calls underneath are in native_files.h.
#pragma once

#include "console/cli/errors.h"
#include "console/files/native_files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace quarnel {

using native::entry_exists;
using native::look_up;

// An input file opened read-only; refuses folders, FIFOs and other non-regular files without
// waiting on them, and pseudo-files whose size says nothing about their contents.
class InputFile {
public:
    // Such a refusal has the status notAFile; a missing or unreadable file is an input error.
    // (A checksum file that is no file cannot be used: kExitChecksumFile.)
    explicit InputFile(const std::string &path, ExitCode notAFile = kExitInput);
    // Reads through a copy of an open file (an output read back), shown as `name`.
    InputFile(const std::string &name, NativeFile file);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    InputFile(InputFile &&other) noexcept;

    NativeFile fd() const { return fd_; }
    uint64_t size() const { return size_; }
    const std::string &path() const { return path_; }
    FileId id() const { return id_; }
    mode_t mode() const { return mode_; } // the permission bits
    uint32_t group() const { return group_; }
    const ChangeStamp &stamp() const { return stamp_; }

    // Throws an input error when the file was written to or changed size since it was opened, so
    // that nothing computed from it describes bytes that are no longer there.
    void check_unchanged() const;

private:
    void take(NativeFile file, ExitCode notAFile);
    std::string path_;
    NativeFile fd_ = kNoFile;
    uint64_t size_ = 0;
    FileId id_;
    mode_t mode_ = 0;
    uint32_t group_ = 0;
    ChangeStamp stamp_;
};

// How a checksum file at fromFile names `in` so that reading it finds this very file: relative to
// its folder where that works. Throws an output error when no name leads there (a path longer
// than the system takes, which could then not be checked either).
std::string name_from_folder_of(const InputFile &in, const std::string &fromFile);

// Reads exactly len bytes at offset; a file that ends first (it shrank) is an input error.
void read_at(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len);

// A reader's buffer of 256 KiB, page-aligned, for one thread to reuse from call to call. (Not a
// thread_local: with mingw's emulated TLS a thread's thread_local objects can be destroyed after
// their storage is freed; freeing a buffer then took its pointer from freed memory, which crashed
// the split's worker threads on Windows.)
class ReadBuffer {
public:
    ReadBuffer();
    ~ReadBuffer();
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;
    uint8_t *data() const { return data_; }

private:
    uint8_t *data_;
};

using WindowFn = std::function<void(const uint8_t *data, size_t len)>;

// Calls fn for [offset, offset + len) of the file in order, in pieces of 256 KiB (the last one
// shorter), from `buffer` (or one of the call's own). A file that shrinks meanwhile is reported
// as an input error.
void read_windows(const InputFile &in, uint64_t offset, uint64_t len, const WindowFn &fn,
                  const ReadBuffer *buffer = nullptr);

// Same over two files at once, for comparing: fn gets equally long pieces of both.
using PairFn = std::function<void(const uint8_t *a, const uint8_t *b, size_t len)>;
void read_window_pairs(const InputFile &a, const InputFile &b, uint64_t len, const PairFn &fn);

// Copies len bytes from in at offset to out_fd at out_offset, in the kernel where the system and
// the file systems offer it, else through a buffer. progress(bytes) is called after each step.
void copy_range(const InputFile &in, uint64_t offset, uint64_t len, NativeFile out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress);

// Writes all of text to fd or throws an output error naming out_name.
void write_all(NativeFile fd, const std::string &out_name, const std::string &text);
// The same for text made of LF-ended lines, written with the system's line ends (CR LF on
// Windows).
void write_text(NativeFile fd, const std::string &out_name, const std::string &text);

} // namespace quarnel
