/*
 * Converts names between UTF-16 and UTF-8 in both directions, one code point at a time. A
 * surrogate pair becomes one four-byte sequence and back, and a lone surrogate passes through as
 * three bytes, so even an ill-formed UTF-16 name survives the round trip.
 */
#include "console/files/wide_path.h"

#include "common/utf8.h"

#include <cstdint>

namespace quarnel {

namespace {

void append_utf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

bool is_high(uint32_t u) { return u >= 0xd800 && u <= 0xdbff; }
bool is_low(uint32_t u) { return u >= 0xdc00 && u <= 0xdfff; }

} // namespace

std::string utf16_to_utf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        if (is_high(cp) && i + 1 < in.size() && is_low(in[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xd800) << 10) + (uint32_t(in[i + 1]) - 0xdc00);
            ++i;
        }
        append_utf8(out, cp); // a lone surrogate as its own three bytes (WTF-8)
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view in)
{
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        char32_t cp = 0;
        const int len = utf8_sequence(in, i, cp, Surrogates::Allowed);
        if (len == 0) {
            // Only one byte is skipped, so a valid sequence right after the bad byte is still
            // read.
            out += char16_t(0xfffd);
            ++i;
            continue;
        }
        // The inverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
        // lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            out += char16_t(0xd800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            out += char16_t(cp);
        }
        i += size_t(len);
    }
    return out;
}

} // namespace quarnel
