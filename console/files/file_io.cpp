#include "console/files/file_io.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"

#include <algorithm>
#include <new>

namespace quarnel {

namespace {

// pread into a buffer of this size beats mapping here: on virtual machines page faults on a
// mapping cost more than the copy, and a buffer that fits the L2 cache is summed while still hot.
constexpr size_t kBlock = size_t(256) << 10;
constexpr std::align_val_t kPageAlign{4096};

struct Buffer {
    uint8_t *data;
    Buffer() : data(static_cast<uint8_t *>(::operator new(kBlock, kPageAlign))) {}
    ~Buffer() { ::operator delete(data, kPageAlign); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
};

} // namespace

void read_windows(const InputFile &in, uint64_t offset, uint64_t len, const WindowFn &fn)
{
    static thread_local Buffer buffer;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t n = size_t(std::min<uint64_t>(len - done, kBlock));
        read_at(in, offset + done, buffer.data, n);
        fn(buffer.data, n);
        done += n;
    }
}

void read_window_pairs(const InputFile &a, const InputFile &b, uint64_t len, const PairFn &fn)
{
    static thread_local Buffer bufA, bufB;
    uint64_t done = 0;
    while (done < len) {
        check_interrupted();
        const size_t n = size_t(std::min<uint64_t>(len - done, kBlock));
        read_at(a, done, bufA.data, n);
        read_at(b, done, bufB.data, n);
        fn(bufA.data, bufB.data, n);
        done += n;
    }
}

void read_lines(const InputFile &in, size_t maxLine, int code,
                const std::function<void(const std::string &line)> &fn)
{
    std::string line;
    bool afterCr = false; // a CR LF split across two blocks is one line end
    read_windows(in, 0, in.size(), [&](const uint8_t *data, size_t n) {
        const char *p = reinterpret_cast<const char *>(data);
        const char *end = p + n;
        while (p < end) {
            if (afterCr && *p == '\n') {
                ++p;
                afterCr = false;
                continue;
            }
            afterCr = false;
            const char *stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            line.append(p, stop);
            if (line.size() > maxLine)
                throw ToolError{code, in.path() + ": a line is longer than " +
                                          std::to_string(maxLine) + " bytes; not a checksum file"};
            if (stop == end)
                break;
            afterCr = *stop == '\r';
            p = stop + 1;
            fn(line);
            line.clear();
        }
    });
    if (!line.empty())
        fn(line);
}

} // namespace quarnel
