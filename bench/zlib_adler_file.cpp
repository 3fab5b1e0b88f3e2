// Competitor for the checksum tool: zlib's adler32() over a file read in 1 MiB pieces.
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zlib_adler_file FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 3;
    }
    std::vector<unsigned char> buf(1 << 20);
    uLong a = adler32(0L, Z_NULL, 0);
    ssize_t n;
    while ((n = read(fd, buf.data(), buf.size())) > 0)
        a = adler32(a, buf.data(), uInt(n));
    if (n < 0) {
        std::perror(argv[1]);
        return 3;
    }
    std::printf("%08lx\n", a);
    return 0;
}
