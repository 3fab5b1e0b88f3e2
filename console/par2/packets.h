// The packets of a PAR2 file (Parity Volume Set 2.0): a 64-byte header (magic, length, MD5 of the
// rest, recovery set ID, type) and a body, all integers little-endian. Written and read here as
// bytes, without files: the set's reader and writer sit on top.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::par2 {

using Md5 = std::array<uint8_t, 16>;
Md5 md5_of(std::string_view bytes);

constexpr std::string_view kMagic{"PAR2\0PKT", 8};
constexpr size_t kHeaderBytes = 64;
// The types, 16 bytes NUL-padded.
constexpr std::string_view kMainType{"PAR 2.0\0Main\0\0\0\0", 16};
constexpr std::string_view kFileDescType{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kSliceChecksumType{"PAR 2.0\0IFSC\0\0\0\0", 16};
constexpr std::string_view kRecoveryType{"PAR 2.0\0RecvSlic", 16};
constexpr std::string_view kCreatorType{"PAR 2.0\0Creator\0", 16};

// A packet's header: where its fields are.
constexpr size_t kLengthAt = 8, kHashAt = 16, kSetIdAt = 32, kTypeAt = 48;

// A whole packet: the header over `body` (whose length is a multiple of 4).
std::string make_packet(const Md5 &setId, std::string_view type, std::string_view body);

struct SliceCheck {
    Md5 md5;        // of the slice, padded with zero bytes to the slice size
    uint32_t crc32; // the same bytes
    bool operator==(const SliceCheck &) const = default;
};

// What a file description says of a file.
struct FileDescription {
    Md5 id;
    Md5 hash;    // of the whole file
    Md5 hash16k; // of its first 16 KiB (the whole file when shorter)
    uint64_t length = 0;
    std::string name; // as written, without the padding
};

// A file's ID: MD5 of its first 16 KiB's MD5, its length and its name.
Md5 file_id(const Md5 &hash16k, uint64_t length, std::string_view name);
// The order of the main packet (and so of the input slices): as 128-bit little-endian numbers.
bool id_before(const Md5 &a, const Md5 &b);

std::string main_body(uint64_t sliceSize, const std::vector<Md5> &sortedIds);
std::string file_description_body(const FileDescription &d);
std::string slice_checksum_body(const Md5 &id, const std::vector<SliceCheck> &slices);
std::string creator_body(std::string_view creator);
// The first bytes of a recovery packet's body: its exponent (the slice follows).
std::string recovery_body_start(uint32_t exponent);

// Little-endian fields.
uint64_t read_u64(const uint8_t *p);
uint32_t read_u32(const uint8_t *p);
void append_u64(std::string &s, uint64_t v);
void append_u32(std::string &s, uint32_t v);

} // namespace quarnel::par2
