#include "console/cli/printable.h"

#include "common/utf8.h"

#include <cstdio>

namespace quarnel {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] that is not a C1 control, else 0: some
// terminals act on U+0080..U+009F as they do on ESC.
size_t shown_sequence_length(std::string_view s, size_t i)
{
    char32_t cp = 0;
    const int len = utf8_sequence(s, i, cp);
    return len > 0 && !(cp >= 0x80 && cp <= 0x9f) ? size_t(len) : 0;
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
        } else if (const size_t len = b >= 0x80 ? shown_sequence_length(text, i) : 0) {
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
