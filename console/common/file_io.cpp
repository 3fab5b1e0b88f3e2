/*
 * Reads regular files in windows, copies ranges between files and writes text whole, turning
 * failures into exceptions with an exit code. Window reads hand a mapping to a callback under a
 * guard that turns SIGBUS into an error; where mapping fails, the same bytes come through pread.
 * Copying starts with copy_file_range and changes to a buffer for the rest once that is refused.
 * The window and copy loops poll the interrupt flag before each step.
 */
#include "console/common/file_io.h"

#include "console/common/errors.h"
#include "console/common/interrupt.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

// A constructor that throws gets no destructor call, so each failure after the open closes fd_
// itself.
InputFile::InputFile(const std::string &path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw_errno(kExitInput, path, errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // Saved first, since close may change errno.
        const int err = errno;
        ::close(fd_);
        throw_errno(kExitInput, path, err);
    }
    // A folder opens read-only without an error, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd_);
        throw ToolError{kExitInput, path + ": is a folder, not a file"};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw ToolError{kExitInput, path + ": is not a regular file"};
    }
    size_ = uint64_t(st.st_size);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// A mapped file that shrinks under us raises SIGBUS on access; jump back out of the callback and
// report it. The callbacks only compute, so nothing is left half-done by the jump.
thread_local sigjmp_buf *t_busJump = nullptr;

void on_sigbus(int sig)
{
    if (t_busJump)
        siglongjmp(*t_busJump, 1);
    // Outside a guard there is nowhere to jump: the default action is put back and the signal
    // raised again, which ends the process.
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_sigbus_handler()
{
    // A function static, so the handler is installed once even when several threads get here
    // together.
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_handler = on_sigbus;
        sigemptyset(&sa.sa_mask);
        // Keeps SIGBUS unblocked inside the handler, so the raise there acts at once.
        sa.sa_flags = SA_NODEFER;
        sigaction(SIGBUS, &sa, nullptr);
        return true;
    }();
    (void)installed;
}

// Owns one mapping and unmaps it at the end of the scope, so a loop drops each window before it
// maps the next. MAP_FAILED means there is nothing to unmap.
struct Mapping {
    void *addr = MAP_FAILED;
    size_t len = 0;
    ~Mapping()
    {
        if (addr != MAP_FAILED)
            ::munmap(addr, len);
    }
};

// Null tells the caller to read with pread instead. The offset must be a multiple of the page
// size, or mmap refuses it.
const uint8_t *map_window(const InputFile &in, uint64_t offset, size_t len, Mapping &m)
{
    if (len == 0)
        return nullptr;
    m.len = len;
    m.addr = ::mmap(nullptr, len, PROT_READ, MAP_SHARED | MAP_POPULATE, in.fd(), off_t(offset));
    if (m.addr == MAP_FAILED)
        return nullptr;
    return static_cast<const uint8_t *>(m.addr);
}

// pread fallback for files that cannot be mapped.
void pread_exact(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(in.fd(), buf + done, len - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            check_interrupted();
            continue;
        }
        if (n < 0)
            throw_errno(kExitInput, in.path() + ": read error", errno);
        // The file ended before len bytes were read.
        if (n == 0)
            throw ToolError{kExitInput, in.path() + ": file shrank while being read"};
        done += size_t(n);
    }
}

// Runs body with this thread's jump target set, and puts the previous target back on each way out.
// The jump runs no destructors, so a body must not hold memory or a lock of its own while it
// touches mapped bytes.
template <typename Body>
void guarded(const std::string &path, Body body)
{
    install_sigbus_handler();
    sigjmp_buf jump;
    sigjmp_buf *volatile previous = t_busJump;
    // Returns 0 when set up and 1 when the handler jumps back; the second argument has the signal
    // mask saved and restored too.
    if (sigsetjmp(jump, 1) != 0) {
        t_busJump = previous;
        throw ToolError{kExitInput, path + ": file shrank while being read"};
    }
    t_busJump = &jump;
    try {
        body();
    } catch (...) {
        t_busJump = previous;
        throw;
    }
    t_busJump = previous;
}

} // namespace

void read_windows(const InputFile &in, uint64_t offset, uint64_t len, const WindowFn &fn)
{
    std::vector<uint8_t> fallback;
    // Windows start on page boundaries so that mmap accepts the offset.
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    uint64_t pos = offset;
    // The range must lie within the file: in a mapping, bytes past the end but still in the last
    // page read as zeros and raise nothing.
    const uint64_t end = offset + len;
    while (pos < end) {
        check_interrupted();
        // With 4096-byte pages, an offset of 5000 maps from 4096 and skips 904 bytes, so fn starts
        // at byte 5000.
        const uint64_t base = pos - pos % page;
        const size_t span = size_t(std::min<uint64_t>(end - base, kWindowSize));
        const size_t skip = size_t(pos - base);
        Mapping m;
        const uint8_t *data = map_window(in, base, span, m);
        if (data) {
            guarded(in.path(), [&] { fn(data + skip, span - skip); });
        } else {
            fallback.resize(span - skip);
            pread_exact(in, pos, fallback.data(), span - skip);
            fn(fallback.data(), span - skip);
        }
        pos = base + span;
    }
}

// Compares from the start of both files, so pos moves by kWindowSize and stays mappable only if
// that is a multiple of the page size. Each file falls back to pread by itself.
void read_window_pairs(const InputFile &a, const InputFile &b, uint64_t len, const PairFn &fn)
{
    std::vector<uint8_t> bufA, bufB;
    uint64_t pos = 0;
    while (pos < len) {
        check_interrupted();
        const size_t span = size_t(std::min<uint64_t>(len - pos, kWindowSize));
        Mapping ma, mb;
        const uint8_t *da = map_window(a, pos, span, ma);
        const uint8_t *db = map_window(b, pos, span, mb);
        if (!da) {
            bufA.resize(span);
            pread_exact(a, pos, bufA.data(), span);
            da = bufA.data();
        }
        if (!db) {
            bufB.resize(span);
            pread_exact(b, pos, bufB.data(), span);
            db = bufB.data();
        }
        // The handler does not learn which mapping faulted, so the message names both files.
        guarded(a.path() + " or " + b.path(), [&] { fn(da, db, span); });
        pos += span;
    }
}

void copy_range(const InputFile &in, uint64_t offset, uint64_t len, int out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress)
{
    // A step of 64 MiB bounds how much is copied between two polls of the interrupt flag.
    constexpr size_t kStep = size_t(64) << 20;
    bool kernelCopy = true;
    std::vector<uint8_t> buf;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t want = size_t(std::min<uint64_t>(len - done, kStep));
        if (kernelCopy) {
            // Explicit offsets leave the file positions of both descriptors alone.
            loff_t inOff = loff_t(offset + done);
            loff_t outOff = loff_t(out_offset + done);
            const ssize_t n = ::copy_file_range(in.fd(), &inOff, out_fd, &outOff, want, 0);
            // The kernel may copy less than asked; the next round goes on from done.
            if (n > 0) {
                done += uint64_t(n);
                progress(uint64_t(n));
                continue;
            }
            if (n == 0)
                throw ToolError{kExitInput, in.path() + ": file shrank while being read"};
            const int err = errno;
            if (err == EINTR)
                continue;
            if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP ||
                err == EBADF) {
                kernelCopy = false; // a filesystem without it: copy through a buffer
                // Allocated only when needed. Since done is kept, the buffer takes over where the
                // kernel stopped: for 100 MiB from the start, steps of 64 and 36.
                buf.resize(kStep < len ? kStep : size_t(len));
                continue;
            }
            // A device error can come from either side, so both names are given.
            if (err == EIO)
                throw_errno(kExitInput, in.path() + " -> " + out_name, err);
            throw_errno(kExitOutput, out_name, err);
        }
        const size_t step = std::min(want, buf.size());
        pread_exact(in, offset + done, buf.data(), step);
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
        done += step;
        progress(step);
    }
}

// Writes at the descriptor's current position and repeats after a short write until the whole text
// is out.
void write_all(int fd, const std::string &out_name, const std::string &text)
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

std::string read_small_file(const std::string &path)
{
    InputFile in(path);
    // Exactly 16 MiB still passes. The limit is checked before the memory is taken.
    if (in.size() > (uint64_t(16) << 20))
        throw ToolError{kExitVerify, path + ": too large for a checksum file"};
    std::string text(size_t(in.size()), '\0');
    if (!text.empty())
        pread_exact(in, 0, reinterpret_cast<uint8_t *>(text.data()), text.size());
    return text;
}

} // namespace quarnel
