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
    std::string_view library; // the algorithm's name for OpenSSL and CNG; "": neither has it
    bool written;             // the tools write it; the others are only read, to check others' files
    // The words that name it in a checksum file's name ("SHA512SUMS", "x.sha512"), blank-separated.
    std::string_view fileWords;
    // Other tags it is written with: OpenSSL's "TAG(name)= value" (1.1: "SHA256", 3: "SHA2-256").
    std::string_view otherTags;
};

// A new digest is a row here. A digest without a tag is taken by its length, and where several
// rows have that length, by the words of the file's name (checksum_file.cpp). Some rows are there
// only so that a list of theirs is never read as another algorithm of the same length.
inline constexpr DigestKind kDigests[] = {
    {"SHA256", 32, "SHA256", true, "sha256", "SHA2-256"},
    {"SHA512", 64, "SHA512", false, "sha512", "SHA2-512"},
    {"BLAKE2b", 64, "BLAKE2b512", false, "b2 blake2 blake2b", "BLAKE2b512 BLAKE2B-512"},
    {"SHA1", 20, "SHA1", false, "sha1", ""},
    {"MD5", 16, "MD5", false, "md5", ""},
    {"CRC32", 4, "CRC32", false, "", ""}, // only in .sfv files, never taken for a line without a tag
    {"SHA224", 28, "SHA224", false, "sha224", "SHA2-224"},
    {"SHA384", 48, "SHA384", false, "sha384", "SHA2-384"},
    // b2sum -l 256 and b3sum: 64 digits as SHA-256's, which no library here computes.
    {"BLAKE2b-256", 32, "", false, "b2 blake2 blake2b", ""},
    {"BLAKE3", 32, "", false, "b3 blake3", ""},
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
inline constexpr size_t kSha256 = digest_slot("SHA256"); // the one sumtally --sha256 prints

// The digests the tools compute and write for every file, beside the sums: the rows written.
constexpr unsigned written_digests()
{
    unsigned set = 0;
    for (size_t i = 0; i < std::size(kDigests); ++i)
        if (kDigests[i].written)
            set |= 1u << i;
    return set;
}

// A set of digests, one bit for each row of kDigests.
using DigestSet = unsigned;
constexpr DigestSet digest_bit(size_t slot) { return 1u << slot; }
static_assert(kDigestAlgos <= 32, "DigestSet holds a bit a digest");
inline constexpr DigestSet kWrittenDigests = written_digests();

class Digester {
public:
    virtual ~Digester() = default;
    virtual void update(const void *data, size_t len) = 0;
    // The digest's bytes; the digester is spent after.
    virtual std::string finish() = 0;
};

// Nothing when this build's library lacks the algorithm (BLAKE2b on Windows, BLAKE3 anywhere).
std::unique_ptr<Digester> make_digester(size_t slot);
// The system library's part: every algorithm but CRC32, by its library name.
std::unique_ptr<Digester> make_system_digester(std::string_view library);

// Lower-case hex of bytes.
std::string to_hex(const std::string &bytes);

} // namespace quarnel
