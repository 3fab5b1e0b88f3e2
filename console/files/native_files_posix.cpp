// The file calls on Linux.
#include "console/files/native_files.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel::native {

namespace {

// A write moves both times, a change of permissions only the second one (ctime), which programs
// cannot set back with utimes().
ChangeStamp change_stamp(int fd, const struct stat &st)
{
    unsigned int generation = 0; // stays 0 where the file system numbers no generations
    // Asked of regular files only, since on a device the request would go to its driver. A failure
    // is ignored and leaves the 0.
    if (S_ISREG(st.st_mode))
        (void)::ioctl(fd, FS_IOC_GETVERSION, &generation);
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec, generation};
}

// The /proc entry of a descriptor: an unnamed file can only be linked into place through it
// (linking the descriptor itself needs a privilege).
std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace

// To be called right after the failed call, before another one can set errno.
Error Error::last() { return of(unsigned(errno)); }
bool Error::already_exists() const { return failed_ && code_ == EEXIST; }
bool Error::not_found() const { return failed_ && code_ == ENOENT; }
bool Error::is_folder() const { return failed_ && code_ == EISDIR; }
bool Error::interrupted() const { return failed_ && code_ == EINTR; }
bool Error::io_error() const { return failed_ && code_ == EIO; }
std::string Error::text() const { return std::strerror(int(code_)); }

Error open_input(const std::string &path, NativeFile &file)
{
    // O_NONBLOCK lets the opening of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Error::last();
    // Reads of the file itself block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // Taken before close(), which may set errno itself.
        const Error error = Error::last();
        ::close(fd);
        return error;
    }
    file = fd;
    return {};
}

Error duplicate(NativeFile file, NativeFile &copy)
{
    // Unlike dup(), this keeps the copy from leaking into started programs. Both descriptors share
    // one file position.
    const int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return Error::last();
    copy = fd;
    return {};
}

Error facts(NativeFile file, FileFacts &out)
{
    struct stat st {};
    if (::fstat(file, &st) != 0)
        return Error::last();
    out.kind = S_ISDIR(st.st_mode) ? FileKind::Folder
               : S_ISREG(st.st_mode) ? FileKind::Regular
                                     : FileKind::Other;
    out.size = uint64_t(st.st_size);
    out.id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    // Drops the file type and keeps the permissions with the setuid, setgid and sticky bits:
    // 0100644 becomes 0644.
    out.permits = st.st_mode & 07777;
    out.group = uint32_t(st.st_gid);
    out.stamp = change_stamp(file, st);
    return {};
}

Error read_some_at(NativeFile file, uint64_t offset, void *buf, size_t len, size_t &got)
{
    // pread() leaves the file's position alone, so threads can read through one descriptor. Fewer
    // bytes than asked is still a success.
    const ssize_t n = ::pread(file, buf, len, off_t(offset));
    if (n < 0)
        return Error::last();
    got = size_t(n);
    return {};
}

Error write_some_at(NativeFile file, uint64_t offset, const void *data, size_t len, size_t &put)
{
    // A short write is a success too; the caller goes on from offset + put.
    const ssize_t n = ::pwrite(file, data, len, off_t(offset));
    if (n < 0)
        return Error::last();
    put = size_t(n);
    return {};
}

Error write_some(NativeFile file, const void *data, size_t len, size_t &put)
{
    // Writes at the file's position, which moves on by put.
    const ssize_t n = ::write(file, data, len);
    if (n < 0)
        return Error::last();
    put = size_t(n);
    return {};
}

Error copy_some_at(NativeFile from, uint64_t fromOffset, NativeFile to, uint64_t toOffset,
                   size_t len, size_t &copied)
{
    // The kernel advances these local copies instead of the files' own positions; the caller
    // counts on by copied.
    loff_t in = loff_t(fromOffset), out = loff_t(toOffset);
    const ssize_t n = ::copy_file_range(from, &in, to, &out, len, 0);
    // 0 is also a success: the source has nothing at that offset, so a loop has to stop there.
    if (n >= 0) {
        copied = size_t(n);
        return {};
    }
    // EBADF is among the codes below because the call also gives it for an output opened for
    // appending.
    const int err = errno;
    // Across file systems, on one that lacks it, or on kernels before 5.3.
    if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF)
        return Error::lacking(unsigned(err));
    return Error::of(unsigned(err));
}

Error close(NativeFile file) { return ::close(file) == 0 ? Error() : Error::last(); }

EntryInfo look_up(const std::string &path)
{
    struct stat st {};
    // stat() follows links, so a dangling link counts as nothing found, as does a path that cannot
    // be examined.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, S_ISDIR(st.st_mode), {uint64_t(st.st_dev), uint64_t(st.st_ino)},
            mode_t(st.st_mode & 07777), uint32_t(st.st_gid), !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)};
}

bool entry_exists(const std::string &path)
{
    struct stat st {};
    // lstat() looks at the link itself, so a dangling one does occupy its name.
    return ::lstat(path.c_str(), &st) == 0;
}

Error check_name_length(const std::string &path)
{
    // "out/a.txt" gives the folder "out/" and the length 5. The slash stays in the folder so that
    // "/x" gives "/" and not an empty name.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const size_t length = path.size() - (slash == std::string::npos ? 0 : slash + 1);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf() returns -1 when there is no limit or it cannot tell; the name then passes.
    // Lengths are in bytes, so a non-ASCII letter in UTF-8 counts more than once.
    if (limit > 0 && length > size_t(limit))
        return Error::of(ENAMETOOLONG);
    return {};
}

Error create_unnamed(const std::string &folder, mode_t mode, NativeFile &file)
{
    // name_unnamed() links through /proc, so without it an unnamed file could not be given its
    // name. Looked up once for the whole run.
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    if (!linkable)
        return Error::lacking(EOPNOTSUPP);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        file = fd;
        return {};
    }
    const int err = errno;
    // A kernel that does not know O_TMPFILE tries to open the folder itself for writing and fails
    // with EISDIR; a file system without it gives EOPNOTSUPP.
    if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)
        return Error::lacking(unsigned(err));
    return Error::of(unsigned(err));
}

Error create_new(const std::string &path, mode_t mode, NativeFile &file)
{
    // O_EXCL makes the check and the creation one step, and refuses a symbolic link at path even
    // if it dangles.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Error::last();
    file = fd;
    return {};
}

Error name_unnamed(NativeFile file, const std::string &path)
{
    // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW links the open file behind it rather
    // than the entry. An existing path fails with EEXIST.
    if (::linkat(AT_FDCWD, proc_path(file).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return Error::last();
    return {};
}

Error set_permits(NativeFile file, mode_t permits)
{
    return ::fchmod(file, permits) == 0 ? Error() : Error::last();
}

Error set_group(NativeFile file, uint32_t group)
{
    // The owner -1 means unchanged. Changing the group can clear the setuid and setgid bits, so
    // set_permits() belongs after this call.
    return ::fchown(file, uid_t(-1), gid_t(group)) == 0 ? Error() : Error::last();
}

Error move_new(const std::string &from, const std::string &to)
{
    // The check and the rename are one step, so an entry that appears at `to` meanwhile is not
    // overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return Error::last();
    // File systems without RENAME_NOREPLACE: a hard link also refuses an existing entry.
    if (::link(from.c_str(), to.c_str()) != 0)
        return Error::last();
    ::unlink(from.c_str());
    return {};
}

Error exchange(const std::string &a, const std::string &b)
{
    // Both names exist throughout; if either is missing, the call fails and changes nothing.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    const int err = errno;
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP)
        return Error::lacking(unsigned(err));
    return Error::of(unsigned(err));
}

Error remove(const std::string &path)
{
    // Removes a symbolic link itself, not its target, and refuses folders.
    return ::unlink(path.c_str()) == 0 ? Error() : Error::last();
}

Error list_folder(const std::string &folder, std::vector<std::string> &names)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return Error::last();
    // Gathered apart, so that names is replaced only at the end; the order is the folder's own,
    // not sorted.
    std::vector<std::string> found;
    while (const dirent *e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            found.emplace_back(e->d_name);
    ::closedir(dir);
    names = std::move(found);
    return {};
}

// The lock belongs to the open file: it lasts until the caller closes `file` or the process ends.
Error create_locked(const std::string &path, const std::string &text, NativeFile &file)
{
    // Written and locked while it has no name, then linked: no other run ever finds it empty or
    // unlocked. Where the file system has no unnamed files, created under its name.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    // O_EXCL refuses a taken path here; for an unnamed file the linkat() below does.
    if (!unnamed)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error::last();
    Error error;
    if (::flock(fd, LOCK_EX) != 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        error = Error::last();
    else if (unnamed && ::linkat(AT_FDCWD, proc_path(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        error = Error::last();
    if (error.failed()) {
        ::close(fd);
        // Only an entry made above is removed. In the unnamed case an entry at path would be
        // another's, and closing the descriptor already frees the file.
        if (!unnamed)
            ::unlink(path.c_str());
        return error;
    }
    file = fd;
    return {};
}

Error lock_if_free(const std::string &path, NativeFile &file)
{
    // O_NOFOLLOW refuses a symbolic link at path, and O_NONBLOCK keeps a FIFO there from holding
    // up the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return Error::last();
    // Another user's file is never taken for one of our runs.
    struct stat st {};
    // Checked on the descriptor, not the name, so that the file examined is the very one locked
    // below.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::of(EPERM);
    }
    // LOCK_NB fails at once instead of waiting for the holder, even when that is another opening
    // of the file in this same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const Error error = Error::last();
        ::close(fd);
        return error;
    }
    // The caller now holds the lock and keeps it until it closes `file`.
    file = fd;
    return {};
}

} // namespace quarnel::native
