// The file calls that differ between the systems, behind one interface: native_files_posix.cpp and
// native_files_win.cpp open, read, write, copy, create, name, rename, remove and close, and say
// what went wrong in their own words. Everything decided with the results (the checks of an
// input, the copy loop, the temporary names, the journal of a commit and its rollback, and every
// message) is shared code in file_io.cpp and console/outputs/safe_output.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What a name leads to now, links followed: nothing, a folder, or a file (with its id, its
// permission bits and its group; on Windows 0444 or 0666 and no group).
struct EntryInfo {
    bool found = false;
    bool folder = false;
    FileId id;
    mode_t permits = 0;
    uint32_t group = 0;
    bool special = false; // a device, a FIFO or a socket: neither a folder nor a regular file
};

// When the file was last written or its attributes changed, as the system keeps it, and the
// generation of its inode where the file system numbers them (ext4 gives a re-used inode number a
// new one): a file deleted and re-created under the same name has another stamp even where it got
// the freed inode number and the clock's tick did not pass meanwhile.
struct ChangeStamp {
    int64_t written = 0, writtenNs = 0, changed = 0, changedNs = 0;
    uint64_t generation = 0;
    bool operator==(const ChangeStamp &) const = default;
};

namespace native {

// A failed call, with the system's own code (errno, or GetLastError() on Windows); a
// default-constructed one is no failure.
class Error {
public:
    Error() = default;
    // The code the call that just failed left behind.
    static Error last();
    static Error of(unsigned long code) { return Error(code, false); }
    // The call, or the file system it was made on, does not offer what was asked.
    static Error lacking(unsigned long code) { return Error(code, true); }

    bool failed() const { return failed_; }
    bool unsupported() const { return unsupported_; }
    bool already_exists() const;
    bool not_found() const;
    bool is_folder() const;   // a folder where a file was wanted
    bool interrupted() const; // a signal came first: try again
    bool io_error() const;    // the device failed
    // The system's text for it, in UTF-8, without a line end.
    std::string text() const;
    // Throws ToolError{exitCode, "<what>: <text()>"} (file_io.cpp).
    [[noreturn]] void raise(int exitCode, const std::string &what) const;

private:
    Error(unsigned long code, bool unsupported)
        : code_(code), failed_(true), unsupported_(unsupported)
    {
    }
    unsigned long code_ = 0;
    bool failed_ = false;
    bool unsupported_ = false;
};

// The line end of the text files this system's programs write.
#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

// Open files. Each call sets its out-parameters only when it succeeds.

// Opens an input for reading without waiting on it (a FIFO without a writer would block the
// opening for ever). On Windows no other program may write to it while it is open.
Error open_input(const std::string &path, NativeFile &file);
// Another handle on an open file, for reading.
Error duplicate(NativeFile file, NativeFile &copy);

enum class FileKind { Regular, Folder, Other };
struct FileFacts {
    FileKind kind = FileKind::Other;
    uint64_t size = 0;
    FileId id;
    mode_t permits = 0; // permission bits; on Windows 0444 for a read-only file, else 0666
    uint32_t group = 0; // on Windows none
    ChangeStamp stamp;
};
// The facts of an open file. An Other file (a device, a pipe) may have no further facts.
Error facts(NativeFile file, FileFacts &out);

// Up to len bytes at offset; got is 0 at the end of the file.
Error read_some_at(NativeFile file, uint64_t offset, void *buf, size_t len, size_t &got);
// Up to len bytes at offset, or at the file's position.
Error write_some_at(NativeFile file, uint64_t offset, const void *data, size_t len, size_t &put);
Error write_some(NativeFile file, const void *data, size_t len, size_t &put);
// Up to len bytes from one file to another inside the kernel; unsupported() where the system or
// the file systems have no such copy.
Error copy_some_at(NativeFile from, uint64_t fromOffset, NativeFile to, uint64_t toOffset,
                   size_t len, size_t &copied);
Error close(NativeFile file);

// Names.
EntryInfo look_up(const std::string &path);
// Does a directory entry of that name exist (also a dangling link)?
bool entry_exists(const std::string &path);
// Fails (with the system's "name too long") when the last part of path is longer than a name
// may be in its folder; the system would refuse it only when the output is put in place.
Error check_name_length(const std::string &path);

// Files for outputs, read and write, created with mode less the umask (on Windows a file takes
// its folder's permissions).
// A file without a name in `folder`, which no crash leaves behind; unsupported() where the system
// or the file system has none.
Error create_unnamed(const std::string &folder, mode_t mode, NativeFile &file);
// A new file at path; fails (already_exists()) when the name is taken.
Error create_new(const std::string &path, mode_t mode, NativeFile &file);
// Gives an unnamed file the name path, refusing an existing entry.
Error name_unnamed(NativeFile file, const std::string &path);
// The permission bits of an output, exactly (no umask), and its group; on Windows, where a file
// takes its folder's permissions, both do nothing.
Error set_permits(NativeFile file, mode_t permits);
Error set_group(NativeFile file, uint32_t group);

// Entries.
// Renames from to `to`, refusing an existing entry at `to` (already_exists()).
Error move_new(const std::string &from, const std::string &to);
// Exchanges two existing entries in one step; unsupported() where the system or the file system
// cannot.
Error exchange(const std::string &a, const std::string &b);
// Removes a file's entry (on Windows also a read-only one).
Error remove(const std::string &path);
// The names in a folder, without "." and "..".
Error list_folder(const std::string &folder, std::vector<std::string> &names);

// Run locks: a file that a run holds locked as long as it lives (a killed run's lock goes with
// it), so that another run can tell its temporary files from those of a run that is gone.
// Creates a new file at path holding `text` (refusing an existing entry) and locks it; where the
// system can, the file appears under its name with its text and its lock at once.
Error create_locked(const std::string &path, const std::string &text, NativeFile &file);
// Opens an existing file and locks it; fails while a live run holds it.
Error lock_if_free(const std::string &path, NativeFile &file);

} // namespace native

} // namespace quarnel
