// UTF-8 decoded one way for the whole program: the front end's lossless file names, the console
// tools' names for the wide Windows calls, and the names they print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarnel {

// Whether a three-byte sequence may encode U+D800..U+DFFF. Well-formed UTF-8 never does; WTF-8,
// which carries the lone surrogates of Windows names, does.
enum class Surrogates { Refused, Allowed };

// The length (1 to 4) of the UTF-8 sequence at text[i], with its code point in `codePoint`; 0 when
// the bytes there are not one: a stray continuation byte, a cut sequence, an overlong form, a value
// past U+10FFFF, or a surrogate unless allowed.
constexpr int utf8_sequence(std::string_view text, size_t i, char32_t &codePoint,
                            Surrogates surrogates = Surrogates::Refused)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, codePoint = lead & 0x1f, minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, codePoint = lead & 0x0f, minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + size_t(length) > text.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + size_t(k)) & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + size_t(k)) & 0x3f);
    }
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    if (codePoint < minimum || codePoint > 0x10ffff ||
        (surrogate && surrogates == Surrogates::Refused))
        return 0;
    return length;
}

} // namespace quarnel
