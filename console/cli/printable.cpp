#include "console/cli/printable.h"

#include <cstdio>

namespace quarnel {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (one that is not a C1 control), else 0.
size_t utf8_length(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t b = byte(i);
    size_t len;
    uint32_t cp;
    if (b >= 0xc2 && b <= 0xdf)
        len = 2, cp = b & 0x1f;
    else if (b >= 0xe0 && b <= 0xef)
        len = 3, cp = b & 0x0f;
    else if (b >= 0xf0 && b <= 0xf4)
        len = 4, cp = b & 0x07;
    else
        return 0;
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i + k) & 0x3f);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool invalid = cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff);
    const bool c1 = cp >= 0x80 && cp <= 0x9f; // some terminals act on these as they do on ESC
    return overlong || invalid || c1 ? 0 : len;
}

void append_hex(std::string &out, uint8_t b)
{
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    out += buf;
}

} // namespace

std::string printable(std::string_view text, size_t maxBytes)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (out.size() >= maxBytes) {
            out += "... (" + std::to_string(text.size()) + " bytes)";
            break;
        }
        const uint8_t b = uint8_t(text[i]);
        if (b >= 0x20 && b < 0x7f) {
            out += char(b);
            ++i;
        } else if (b == '\n') {
            out += "\\n", ++i;
        } else if (b == '\r') {
            out += "\\r", ++i;
        } else if (b == '\t') {
            out += "\\t", ++i;
        } else if (const size_t len = b >= 0x80 ? utf8_length(text, i) : 0) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            append_hex(out, b);
            ++i;
        }
    }
    return out;
}

std::string name_list(const std::vector<std::string> &names)
{
    std::string out;
    for (size_t i = 0; i < names.size() && i < 10; ++i)
        out += (i ? ", " : "") + printable(names[i]);
    if (names.size() > 10)
        out += " and " + std::to_string(names.size() - 10) + " more";
    return out;
}

} // namespace quarnel
