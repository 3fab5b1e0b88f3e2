/*
 * Opens input files, vets them, and reads, copies and writes through loops that cope with short
 * and interrupted system calls. Both constructors hand their descriptor to take(), which checks it
 * and records the size, id and stamp that check_unchanged() compares later. Reading and copying
 * pass explicit offsets and leave the descriptors' positions alone, whereas write_all() writes at
 * the current position. Failures are thrown, with kExitInput or kExitOutput telling which side is
 * blamed.
 */
#include "console/files/file_io.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

namespace {

// The change time is kept beside the write time because a program can set the write time back, but
// not the change time.
ChangeStamp change_stamp(const struct stat &st)
{
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

} // namespace

EntryInfo look_up(const std::string &path)
{
    struct stat st {};
    // stat follows links, so a dangling link counts as not found, as does a path that cannot be
    // reached for another reason.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, S_ISDIR(st.st_mode), {uint64_t(st.st_dev), uint64_t(st.st_ino)}};
}

InputFile::InputFile(const std::string &path) : path_(path)
{
    // Without O_NONBLOCK opening a FIFO waits for a writer, for ever if none comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw_errno(kExitInput, path, errno);
    take(fd);
}

InputFile::InputFile(const std::string &name, NativeFile fd) : path_(name)
{
    // The caller keeps its own descriptor and the destructor closes only this copy. Both share one
    // open file description, so the position and the status flags are common to them.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throw_errno(kExitInput, name, errno);
    take(copy);
}

void InputFile::take(NativeFile fd)
{
    fd_ = fd;
    // A constructor that throws runs no destructor, so the descriptor has to be closed here. The
    // error is built before the call, so its strerror(errno) is read before close can change
    // errno.
    auto refuse = [&](ToolError error) {
        ::close(fd_);
        fd_ = -1;
        throw error;
    };
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        refuse({kExitInput, path_ + ": " + std::strerror(errno)});
    if (S_ISDIR(st.st_mode))
        refuse({kExitInput, path_ + ": is a folder, not a file"});
    if (!S_ISREG(st.st_mode))
        refuse({kExitInput, path_ + ": is not a regular file"});
    // O_NONBLOCK served only the opening; the other status flags are kept as they are.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        refuse({kExitInput, path_ + ": " + std::strerror(errno)});
    if (st.st_size == 0) {
        // Files of /proc and /sys report no size yet give data: every plan (chunk count, SIZE,
        // progress) rests on the size, and such contents change from one read to the next.
        char probe;
        // A truly empty file gives 0 here and is accepted with size 0.
        if (::pread(fd_, &probe, 1, 0) > 0)
            refuse({kExitInput, path_ + ": reports a size of 0 but holds data (a pseudo-file); "
                                        "copy it to a regular file first"});
    }
    size_ = uint64_t(st.st_size);
    id_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    mode_ = st.st_mode;
    stamp_ = change_stamp(st);
}

void InputFile::check_unchanged() const
{
    struct stat st {};
    // Asks about the open file, not about what the path names by now. As the stamp holds the
    // change time, a chmod counts as a change too.
    if (::fstat(fd_, &st) != 0)
        throw_errno(kExitInput, path_, errno);
    if (uint64_t(st.st_size) != size_ || change_stamp(st) != stamp_)
        throw ToolError{kExitInput, path_ + ": changed while being read"};
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Reads exactly len bytes unless the file ends first; a file that shrank is an input error.
void read_at(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        // pread may return less than asked: with len 100 and a first result of 60, the next round
        // asks for 40 bytes at offset + 60.
        const ssize_t n = ::pread(in.fd(), buf + done, len - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            check_interrupted();
            continue;
        }
        if (n < 0)
            throw_errno(kExitInput, in.path() + ": read error", errno);
        // At the end of the file pread keeps returning 0, so without this the loop would never
        // finish.
        if (n == 0)
            throw ToolError{kExitInput, in.path() + ": file shrank while being read"};
        done += size_t(n);
    }
}

void copy_range(const InputFile &in, uint64_t offset, uint64_t len, NativeFile out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress)
{
    // Larger steps let the writer be throttled in big lumps; 8 MiB measured steadiest.
    constexpr size_t kStep = size_t(8) << 20;
    // Once cleared, this stays false for the rest of the call, so an unsupported copy is not tried
    // again at each step.
    bool kernelCopy = true;
    std::vector<uint8_t> buf;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        // The minimum is taken in 64 bits before narrowing. A len of 20 MiB is asked for as 8, 8
        // and 4 MiB when no step falls short.
        const size_t want = size_t(std::min<uint64_t>(len - done, kStep));
        if (kernelCopy) {
            loff_t inOff = loff_t(offset + done);
            loff_t outOff = loff_t(out_offset + done);
            const ssize_t n = ::copy_file_range(in.fd(), &inOff, out_fd, &outOff, want, 0);
            if (n > 0) {
                done += uint64_t(n);
                progress(uint64_t(n));
                continue;
            }
            if (n == 0)
                throw ToolError{kExitInput, in.path() + ": file shrank while being read"};
            // Saved at once, since later calls may overwrite errno.
            const int err = errno;
            if (err == EINTR)
                continue;
            if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP ||
                err == EBADF) {
                // done is kept, so the buffer takes over at the byte where the kernel copy
                // stopped.
                kernelCopy = false; // a filesystem without it: copy through a buffer
                buf.resize(kStep < len ? kStep : size_t(len));
                continue;
            }
            // EIO does not tell which of the two files failed, so the message names both.
            if (err == EIO)
                throw_errno(kExitInput, in.path() + " -> " + out_name, err);
            throw_errno(kExitOutput, out_name, err);
        }
        const size_t step = std::min(want, buf.size());
        read_at(in, offset + done, buf.data(), step);
        size_t written = 0;
        while (written < step) {
            const ssize_t n =
                ::pwrite(out_fd, buf.data() + written, step - written, off_t(out_offset + done + written));
            if (n < 0 && errno == EINTR) {
                check_interrupted();
                continue;
            }
            if (n < 0)
                throw_errno(kExitOutput, out_name, errno);
            written += size_t(n);
        }
        // Advances only after the whole piece is written, so offsets inside the write loop add
        // written to an unchanged done.
        done += step;
        progress(step);
    }
}

void write_all(NativeFile fd, const std::string &out_name, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            check_interrupted();
            continue;
        }
        if (n < 0)
            throw_errno(kExitOutput, out_name, errno);
        done += size_t(n);
    }
}

// LF already is the line end here, so the text goes out unchanged.
void write_text(NativeFile fd, const std::string &out_name, const std::string &text)
{
    write_all(fd, out_name, text);
}

} // namespace quarnel
