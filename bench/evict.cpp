// evict FILE...: drops each file from the page cache, so that the next read comes from the disk.
// Dirty pages cannot be dropped, so the file is written back first. Fails when more than 2% of a
// file is still cached afterwards (a file system that ignores the advice), so that bench/run never
// calls a warm run cold.
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Share of the file's pages in the page cache, 0..1.
double cached_share(int fd, off_t size)
{
    if (size == 0)
        return 0;
    void *map = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pages = (size_t(size) + size_t(page) - 1) / size_t(page);
    std::vector<unsigned char> resident(pages);
    size_t cached = 0;
    if (mincore(map, size_t(size), resident.data()) == 0)
        for (unsigned char r : resident)
            cached += r & 1;
    munmap(map, size_t(size));
    return double(cached) / double(pages);
}

bool evict(const char *path)
{
    const int fd = open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(path);
        return false;
    }
    bool ok = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    if (!ok)
        std::perror(path);
    const double share = cached_share(fd, st.st_size);
    if (ok && share > 0.02) {
        std::fprintf(stderr, "%s: %.0f%% still in the page cache\n", path, share * 100);
        ok = false;
    }
    close(fd);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: evict FILE...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = evict(argv[i]) && ok;
    return ok ? 0 : 1;
}
