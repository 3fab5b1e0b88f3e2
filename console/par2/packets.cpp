/*
 * Turns the values of a PAR2 set into packet bytes and computes the IDs that tie the packets
 * together. The body functions lay out one packet type each, and make_packet() puts the header in
 * front and fills in the hash. Integers are taken apart by shifts, so the result does not depend
 * on the machine's byte order.
 */
#include "console/par2/packets.h"

#include "console/digests/digest.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quarnel::par2 {

namespace {

constexpr size_t kMd5Slot = digest_slot("MD5");

void append_md5(std::string &s, const Md5 &m) { s.append(reinterpret_cast<const char *>(m.data()), m.size()); }

// The outer remainder keeps a size that is already a multiple of 4 from gaining 4 bytes: 5 gets 3,
// 8 gets none.
void pad4(std::string &s) { s.append((4 - s.size() % 4) % 4, '\0'); }

} // namespace

Md5 md5_of(std::string_view bytes)
{
    const std::unique_ptr<Digester> d = make_digester(kMd5Slot);
    if (!d)
        throw std::runtime_error("MD5 is not available");
    d->update(bytes.data(), bytes.size());
    const std::string out = d->finish();
    Md5 m{};
    std::memcpy(m.data(), out.data(), std::min(out.size(), m.size()));
    return m;
}

uint64_t read_u64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Widened before the shift, since a byte of 0x80 or more shifted by 24 does not fit an int.
uint32_t read_u32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void append_u64(std::string &s, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        s += char(v >> (8 * i));
}

void append_u32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i));
}

std::string make_packet(const Md5 &setId, std::string_view type, std::string_view body)
{
    std::string p(kMagic);
    // The length includes the header: 76 for a body of 12 bytes.
    append_u64(p, kHeaderBytes + body.size());
    p.append(16, '\0'); // the hash, below
    append_md5(p, setId);
    p.append(type);
    p.append(body);
    // The hash covers everything from the set ID on, so it can be filled in afterwards without
    // changing what it covers.
    const Md5 hash = md5_of(std::string_view(p).substr(kSetIdAt));
    std::memcpy(p.data() + kHashAt, hash.data(), hash.size());
    return p;
}

Md5 file_id(const Md5 &hash16k, uint64_t length, std::string_view name)
{
    std::string s;
    append_md5(s, hash16k);
    append_u64(s, length);
    s.append(name);
    return md5_of(s);
}

bool id_before(const Md5 &a, const Md5 &b)
{
    // Compares from the last byte, the most significant in little-endian order; the first bytes
    // decide only between IDs otherwise equal.
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

std::string main_body(uint64_t sliceSize, const std::vector<Md5> &sortedIds)
{
    std::string b;
    append_u64(b, sliceSize);
    append_u32(b, uint32_t(sortedIds.size()));
    for (const Md5 &id : sortedIds)
        append_md5(b, id);
    return b;
}

std::string file_description_body(const FileDescription &d)
{
    std::string b;
    append_md5(b, d.id);
    append_md5(b, d.hash);
    append_md5(b, d.hash16k);
    append_u64(b, d.length);
    b.append(d.name);
    pad4(b);
    return b;
}

// Takes 16 bytes and then 20 a slice, so it needs no padding.
std::string slice_checksum_body(const Md5 &id, const std::vector<SliceCheck> &slices)
{
    std::string b;
    append_md5(b, id);
    for (const SliceCheck &s : slices) {
        append_md5(b, s.md5);
        append_u32(b, s.crc32);
    }
    return b;
}

std::string creator_body(std::string_view creator)
{
    std::string b(creator);
    pad4(b);
    return b;
}

std::string recovery_body_start(uint32_t exponent)
{
    std::string b;
    append_u32(b, exponent);
    return b;
}

} // namespace quarnel::par2
