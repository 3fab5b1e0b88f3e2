/*
 * Opens input files, reads and copies them in bounded steps, and writes output text, with system
 * errors turned into ToolError. An InputFile records size, identity and stamp when it takes its
 * handle, and check_unchanged, meant to be called after the reading, compares size and stamp with
 * that record. read_at is the base of the window readers and of the buffered path of copy_range,
 * and it delivers the full length or throws. The loops call check_interrupted between steps, so a
 * long transfer can be broken off.
 */
#include "console/files/file_io.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

namespace quarnel {

void native::Error::raise(int exitCode, const std::string &what) const
{
    throw ToolError{exitCode, what + ": " + text()};
}

namespace {

// pread into a buffer of this size beats mapping here: on virtual machines page faults on a
// mapping cost more than the copy, and a buffer that fits the L2 cache is summed while still hot.
constexpr size_t kBlock = size_t(256) << 10;
constexpr std::align_val_t kPageAlign{4096};

[[noreturn]] void throw_shrank(const InputFile &in)
{
    throw ToolError{kExitInput, shown_name(in.path()) + ": file shrank while being read"};
}

// Writes len bytes through write_some(done, put), which writes from byte `done` on and says how
// many it put; a failure is an output error naming out_name.
template <typename WriteSome>
void write_fully(const std::string &out_name, size_t len, WriteSome write_some)
{
    size_t done = 0;
    while (done < len) {
        size_t put = 0;
        const native::Error error = write_some(done, put);
        // Tested before failed(), so a call broken off by a signal gives check_interrupted its
        // turn and is then retried from the same byte.
        if (error.interrupted()) {
            check_interrupted();
            continue;
        }
        if (error.failed())
            error.raise(kExitOutput, shown_name(out_name));
        done += put;
    }
}

} // namespace

ReadBuffer::ReadBuffer() : data_(static_cast<uint8_t *>(::operator new(kBlock, kPageAlign))) {}

ReadBuffer::~ReadBuffer() { ::operator delete(data_, kPageAlign); }

InputFile::InputFile(const std::string &path, ExitCode notAFile) : path_(path)
{
    // Opening a device (CON, COM1, ...) could wait for ever or read from the console.
    if (is_device_name(path))
        throw ToolError{notAFile, shown_name(path) + ": is a device, not a file"};
    NativeFile file = kNoFile;
    if (const native::Error error = native::open_input(path, file); error.failed()) {
        // Where opening a folder fails outright, it is told apart here; where it succeeds, take()
        // refuses it.
        if (error.is_folder())
            throw ToolError{notAFile, shown_name(path) + ": is a folder, not a file"};
        error.raise(kExitInput, shown_name(path));
    }
    take(file, notAFile);
}

InputFile::InputFile(const std::string &name, NativeFile file) : path_(name)
{
    // Works on a duplicate, so closing this object leaves the caller's handle open.
    NativeFile copy = kNoFile;
    if (const native::Error error = native::duplicate(file, copy); error.failed())
        error.raise(kExitInput, shown_name(name));
    take(copy, kExitInput);
}

InputFile::InputFile(InputFile &&other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), size_(other.size_), id_(other.id_),
      mode_(other.mode_), group_(other.group_), stamp_(other.stamp_)
{
    // The handle has one owner; without this both destructors would close it.
    other.fd_ = kNoFile;
}

// Takes ownership of the handle at once. It is called from constructors, and the destructor would
// not run after a throw there, so refuse() closes the handle before throwing.
void InputFile::take(NativeFile file, ExitCode notAFile)
{
    fd_ = file;
    auto refuse = [&](const std::string &why, int code) {
        (void)native::close(fd_);
        fd_ = kNoFile;
        throw ToolError{code, shown_name(path_) + ": " + why};
    };
    native::FileFacts facts;
    if (const native::Error error = native::facts(fd_, facts); error.failed())
        refuse(error.text(), kExitInput);
    if (facts.kind == native::FileKind::Folder)
        refuse("is a folder, not a file", notAFile);
    if (facts.kind != native::FileKind::Regular)
        refuse("is not a regular file", notAFile);
    if (facts.size == 0) {
        // Files of /proc and /sys, and device files on Windows, report no size yet give data:
        // every plan (chunk count, SIZE, progress) rests on the size, and such contents change
        // from one read to the next.
        uint8_t probe;
        size_t got = 0;
        if (!native::read_some_at(fd_, 0, &probe, 1, got).failed() && got > 0)
            refuse("reports a size of 0 but holds data (a pseudo-file); copy it to a regular file "
                   "first",
                   notAFile);
    }
    size_ = facts.size;
    id_ = facts.id;
    mode_ = facts.permits;
    group_ = facts.group;
    stamp_ = facts.stamp;
}

void InputFile::check_unchanged() const
{
    native::FileFacts now;
    if (const native::Error error = native::facts(fd_, now); error.failed())
        error.raise(kExitInput, shown_name(path_));
    // The stamp can catch a rewrite that leaves the size as it was.
    if (now.size != size_ || now.stamp != stamp_)
        throw ToolError{kExitInput, shown_name(path_) + ": changed while being read"};
}

InputFile::~InputFile()
{
    if (fd_ != kNoFile)
        (void)native::close(fd_);
}

// Tries the candidates of relative_names in order and returns the first that leads from fromFile's
// folder back to the open input. When the folder exists and none does, it throws rather than give
// a name that points elsewhere.
std::string name_from_folder_of(const InputFile &in, const std::string &fromFile)
{
    const std::vector<std::string> names = relative_names(in.path(), fromFile);
    const std::string folder = folder_part(fromFile);
    // Without the folder there will be no file to name it from (creating it fails, and says so).
    if (!look_up(folder.empty() ? "." : folder).found)
        return names.empty() ? in.path() : names.front();
    for (const std::string &name : names) {
        // An unrooted name counts from the folder of fromFile, not from the current folder, so
        // that folder goes in front.
        const EntryInfo found = look_up(is_rooted(name) ? name : folder_part(fromFile) + name);
        // An entry whose id is the default FileId{} cannot be matched by id and is accepted for
        // being there and not a folder.
        if (found.found && !found.folder && (found.id == in.id() || found.id == FileId{}))
            return name;
    }
    throw ToolError{kExitOutput, shown_name(in.path()) + ": cannot be named from the folder of " +
                                     shown_name(fromFile) +
                                     " (its path is too long); save it in or below that folder"};
}

void read_at(const InputFile &in, uint64_t offset, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        size_t got = 0;
        const native::Error error = native::read_some_at(in.fd(), offset + done, buf + done, len - done, got);
        if (error.interrupted()) {
            check_interrupted();
            continue;
        }
        if (error.failed())
            error.raise(kExitInput, shown_name(in.path()) + ": read error");
        // For a range within the recorded size, an early end of file means the file got shorter.
        if (got == 0)
            throw_shrank(in);
        done += got;
    }
}

// Hands the range to fn in file order, at most 256 KiB at a time: 600 KiB gives 256, 256 and 88.
// The same buffer is refilled each time, so fn must not keep the pointer. A buffer passed in
// spares an allocation per call.
void read_windows(const InputFile &in, uint64_t offset, uint64_t len, const WindowFn &fn,
                  const ReadBuffer *buffer)
{
    std::optional<ReadBuffer> own;
    if (!buffer)
        buffer = &own.emplace();
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t n = size_t(std::min<uint64_t>(len - done, kBlock));
        read_at(in, offset + done, buffer->data(), n);
        fn(buffer->data(), n);
        done += n;
    }
}

// Both windows start at the same offset, so byte i of one belongs to byte i of the other. len must
// not exceed the shorter file, or read_at throws.
void read_window_pairs(const InputFile &a, const InputFile &b, uint64_t len, const PairFn &fn)
{
    const ReadBuffer bufA, bufB;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t n = size_t(std::min<uint64_t>(len - done, kBlock));
        read_at(a, done, bufA.data(), n);
        read_at(b, done, bufB.data(), n);
        fn(bufA.data(), bufB.data(), n);
        done += n;
    }
}

// Copies through the system's own call while it can and falls back to read and write for the rest
// once that is unsupported. Both ways advance done by what was really copied, so the switch may
// come midway without gaps or repeats.
void copy_range(const InputFile &in, uint64_t offset, uint64_t len, NativeFile out_fd,
                const std::string &out_name, uint64_t out_offset,
                const std::function<void(uint64_t)> &progress)
{
    // Larger steps let the writer be throttled in big lumps; 8 MiB measured steadiest.
    constexpr size_t kStep = size_t(8) << 20;
    bool kernelCopy = true;
    std::vector<uint8_t> buf;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t want = size_t(std::min<uint64_t>(len - done, kStep));
        if (kernelCopy) {
            size_t copied = 0;
            const native::Error error =
                native::copy_some_at(in.fd(), offset + done, out_fd, out_offset + done, want, copied);
            if (!error.failed()) {
                // Success with nothing copied would loop for ever; it is taken to mean that the
                // input has ended early.
                if (copied == 0)
                    throw_shrank(in);
                done += copied;
                progress(copied);
                continue;
            }
            if (error.interrupted())
                continue;
            if (error.unsupported()) {
                kernelCopy = false; // copied through a buffer from here on
                // Allocated only on the fallback, and no larger than the whole range: 1 MiB for a
                // 1 MiB copy, 8 MiB for a large one.
                buf.resize(kStep < len ? kStep : size_t(len));
                continue;
            }
            // Such an error can come from either side, so both names are given.
            if (error.io_error())
                error.raise(kExitInput, shown_name(in.path()) + " -> " + shown_name(out_name));
            error.raise(kExitOutput, shown_name(out_name));
        }
        const size_t step = std::min(want, buf.size());
        read_at(in, offset + done, buf.data(), step);
        write_fully(out_name, step, [&](size_t at, size_t &put) {
            return native::write_some_at(out_fd, out_offset + done + at, buf.data() + at, step - at, put);
        });
        done += step;
        progress(step);
    }
}

void write_all(NativeFile fd, const std::string &out_name, const std::string &text)
{
    write_fully(out_name, text.size(), [&](size_t at, size_t &put) {
        return native::write_some(fd, text.data() + at, text.size() - at, put);
    });
}

void write_text(NativeFile fd, const std::string &out_name, const std::string &text)
{
    if (native::kLineEnd == "\n")
        return write_all(fd, out_name, text);
    std::string lines;
    // Leaves room for one extra character per 32, an estimate that only saves reallocations.
    lines.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            lines += native::kLineEnd;
        else
            lines += c;
    }
    write_all(fd, out_name, lines);
}

} // namespace quarnel
