/*
 * Picks the digester for a row of kDigests: zlib's CRC32 is computed here, while any other named
 * algorithm comes from the system's library, which may give null. A caller feeds bytes through
 * update() in order, calls finish() and can pass the raw result to to_hex().
 */
#include "console/digests/digest.h"

#include <zlib.h>

#include <climits>

namespace quarnel {

namespace {

class Crc32 : public Digester {
public:
    void update(const void *data, size_t len) override
    {
        auto p = static_cast<const Bytef *>(data);
        while (len > 0) {
            // zlib takes a uInt length, narrower than size_t on 64-bit systems, so a longer block
            // goes in as several pieces.
            const uInt n = len > UINT_MAX ? UINT_MAX : uInt(len);
            crc_ = crc32(crc_, p, n);
            p += n;
            len -= n;
        }
    }
    std::string finish() override
    {
        // Most significant byte first, so that to_hex() gives the usual notation: 0xCBF43926
        // becomes "cbf43926".
        return {char(crc_ >> 24), char(crc_ >> 16), char(crc_ >> 8), char(crc_)};
    }

private:
    uLong crc_ = crc32(0, nullptr, 0);
};

} // namespace

std::unique_ptr<Digester> make_digester(size_t slot)
{
    if (slot >= kDigestAlgos || kDigests[slot].library.empty())
        return nullptr;
    if (kDigests[slot].library == "CRC32")
        return std::make_unique<Crc32>();
    return make_system_digester(kDigests[slot].library);
}

std::string to_hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, as a negative char would index outside digits; 0xAF gives 'a', then 'f'.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace quarnel
