// The floor of a split: the least work a split of FILE into chunks of CHUNK_MIB MiB does, with
// nothing else. Two threads take the chunks in turn and copy each inside the kernel
// (copy_file_range, STEP_MIB at a time) into OUT.000, OUT.001, ...; with "read", each thread also
// reads the chunk it copied once more into a buffer (what the checksum file's sums need), without
// summing it. No temporary names, no checks, no sums: bench/run times the split against this.
//
//   copy_floor copy|read FILE CHUNK_MIB OUT [STEP_MIB]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_failed{false};

void fail(const std::string &what)
{
    std::perror(what.c_str());
    g_failed = true;
}

void copy_chunk(int in, off_t offset, size_t len, const std::string &name, size_t step, bool readBack,
                std::vector<char> &buffer)
{
    const int out = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return fail(name);
    off_t from = offset, to = 0;
    for (size_t done = 0; done < len;) {
        const ssize_t n = copy_file_range(in, &from, out, &to, std::min(step, len - done), 0);
        if (n <= 0) {
            close(out);
            return fail(name);
        }
        done += size_t(n);
    }
    close(out);
    for (size_t done = 0; readBack && done < len;) {
        const ssize_t n = pread(in, buffer.data(), std::min(buffer.size(), len - done), offset + off_t(done));
        if (n <= 0)
            return fail(name);
        done += size_t(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || (std::string(argv[1]) != "copy" && std::string(argv[1]) != "read")) {
        std::fprintf(stderr, "usage: copy_floor copy|read FILE CHUNK_MIB OUT [STEP_MIB]\n");
        return 2;
    }
    const bool readBack = std::string(argv[1]) == "read";
    const int in = open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0) {
        std::perror(argv[2]);
        return 3;
    }
    const size_t chunk = size_t(std::atoll(argv[3])) << 20;
    const std::string out = argv[4];
    const size_t step = (argc > 5 ? size_t(std::atoll(argv[5])) : 8) << 20;
    const size_t size = size_t(st.st_size);
    const size_t chunks = chunk ? (size + chunk - 1) / chunk : 0;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        std::vector<char> buffer(size_t(256) << 10); // as the split's reads
        for (size_t i; (i = next++) < chunks && !g_failed;) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%03zu", i + 1);
            const size_t offset = i * chunk;
            copy_chunk(in, off_t(offset), std::min(chunk, size - offset), out + suffix, step, readBack, buffer);
        }
    };
    std::thread helper(worker);
    worker();
    helper.join();
    return g_failed ? 1 : 0;
}
