// The digests a checksum file may give beside the sums: the strong ones from the system's own
// library (OpenSSL's libcrypto on Linux, CNG on Windows: digest_posix.cpp, digest_win.cpp) and the
// CRC32 of .sfv files (zlib).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

// A new algorithm goes before Count, with its row in console/checksum_file/facts.cpp and its
// kernel in the system files here.
enum class DigestAlgo : uint8_t { Sha256, Sha512, Sha1, Md5, Blake2b, Crc32, Count };
constexpr size_t kDigestAlgos = size_t(DigestAlgo::Count);

// A set of algorithms, one bit each.
using DigestSet = unsigned;
constexpr DigestSet digest_bit(DigestAlgo a) { return 1u << unsigned(a); }

class Digester {
public:
    virtual ~Digester() = default;
    virtual void update(const void *data, size_t len) = 0;
    // The digest's bytes; the digester is spent after.
    virtual std::string finish() = 0;
};

// Nothing when this build's library lacks the algorithm (BLAKE2b on Windows).
std::unique_ptr<Digester> make_digester(DigestAlgo algo);
// The system library's part: every algorithm but CRC32.
std::unique_ptr<Digester> make_system_digester(DigestAlgo algo);

// Lower-case hex of bytes.
std::string to_hex(const std::string &bytes);

} // namespace quarnel
