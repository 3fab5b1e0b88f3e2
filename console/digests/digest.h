// The digests a checksum file may give beside the sums: the strong ones from the system's own
// library (OpenSSL's libcrypto on Linux, CNG on Windows: digest_posix.cpp, digest_win.cpp) and the
// CRC32 of .sfv files (zlib).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

enum class DigestAlgo : uint8_t { Sha256, Sha512, Sha1, Md5, Blake2b, Crc32 };
constexpr size_t kDigestAlgos = 6;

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
