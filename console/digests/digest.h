// The digests a checksum file may give beside the sums, one row each: the strong ones from the
// system's own library (OpenSSL's libcrypto on Linux, CNG on Windows: digest_posix.cpp,
// digest_win.cpp, which take the algorithm by its library name) and the CRC32 of .sfv files
// (zlib). Each row is also a fact of the checksum file (console/checksum_file/facts.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace quarnel {

struct DigestKind {
    std::string_view tag;     // as in "TAG (name) = value", and as it is named in messages
    unsigned bytes;           // of the digest; twice as many hex digits
    std::string_view library; // the algorithm's name for OpenSSL and CNG (CNG has no BLAKE2b)
    bool written;             // the tools write it; the others are only read, to check others' files
};

// A new digest is a row here. 128 hex digits without a tag are SHA-512 or BLAKE2b by the
// file's name (checksum_file.cpp).
inline constexpr DigestKind kDigests[] = {
    {"SHA256", 32, "SHA256", true},
    {"SHA512", 64, "SHA512", false},
    {"BLAKE2b", 64, "BLAKE2b512", false},
    {"SHA1", 20, "SHA1", false},
    {"MD5", 16, "MD5", false},
    {"CRC32", 4, "CRC32", false},
};
constexpr size_t kDigestAlgos = std::size(kDigests);

// A digest's position in kDigests, by its tag.
constexpr size_t digest_slot(std::string_view tag)
{
    for (size_t i = 0; i < kDigestAlgos; ++i)
        if (kDigests[i].tag == tag)
            return i;
    throw "no such digest"; // a compile-time error where a constant names one
}
inline constexpr size_t kSha256 = digest_slot("SHA256");

// A set of digests, one bit for each row of kDigests.
using DigestSet = unsigned;
constexpr DigestSet digest_bit(size_t slot) { return 1u << slot; }
static_assert(kDigestAlgos <= 32, "DigestSet holds a bit a digest");

class Digester {
public:
    virtual ~Digester() = default;
    virtual void update(const void *data, size_t len) = 0;
    // The digest's bytes; the digester is spent after.
    virtual std::string finish() = 0;
};

// Nothing when this build's library lacks the algorithm (BLAKE2b on Windows).
std::unique_ptr<Digester> make_digester(size_t slot);
// The system library's part: every algorithm but CRC32, by its library name.
std::unique_ptr<Digester> make_system_digester(std::string_view library);

// Lower-case hex of bytes.
std::string to_hex(const std::string &bytes);

} // namespace quarnel
