/*
 * Turns names and other text into strings fit for a terminal, walking the bytes and either copying
 * a printable character or sequence or writing an escape. One loop serves names and plain text
 * alike; a flag decides whether backslashes, line breaks and tabs get their short forms. The scan
 * in name_needs_escape makes the same choices as that loop, so the leading backslash appears just
 * when something in the name is escaped: change both together.
 */
#include "console/cli/printable.h"

#include "common/utf8.h"
#include "console/files/paths.h"

#include <cstdarg>
#include <cstdint>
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
    // Four characters and the terminating null: byte 0x1b gives "\x1b".
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    out += buf;
}

// The bytes at text[i] as shown, appended to out; returns how many bytes of text they were.
// Backslashes are doubled only in names.
size_t append_shown(std::string &out, std::string_view text, size_t i, bool name)
{
    const uint8_t b = uint8_t(text[i]);
    if (b == '\\' && name && !is_separator('\\')) {
        out += "\\\\";
    } else if (b >= 0x20 && b < 0x7f) {
        out += char(b);
    } else if (b == '\n' && name) {
        out += "\\n";
    } else if (b == '\r' && name) {
        out += "\\r";
    } else if (b == '\t' && name) {
        out += "\\t";
    } else if (const size_t len = b >= 0x80 ? shown_sequence_length(text, i) : 0) {
        // The sequence goes out whole, so a cut in shown falls between characters.
        out.append(text.substr(i, len));
        return len;
    } else {
        append_hex(out, b);
    }
    return 1;
}

std::string shown(std::string_view text, size_t maxBytes, bool name, std::string out)
{
    size_t i = 0;
    while (i < text.size()) {
        // Checked before each step, so the result can pass maxBytes by the rest of one step and by
        // the suffix. Text that ends just as the limit is reached gets no suffix.
        if (out.size() >= maxBytes)
            return out + "... (" + count_of(text.size(), "byte") + ")";
        i += append_shown(out, text, i, name);
    }
    return out;
}

} // namespace

bool name_needs_escape(std::string_view name)
{
    for (size_t i = 0; i < name.size();) {
        const uint8_t b = uint8_t(name[i]);
        if (b >= 0x20 && b < 0x7f) {
            if (b == '\\' && !is_separator('\\'))
                return true;
            ++i;
            continue;
        }
        const size_t len = b >= 0x80 ? shown_sequence_length(name, i) : 0;
        if (len == 0)
            return true;
        i += len;
    }
    return false;
}

std::string escape_name(std::string_view name) { return shown(name, std::string::npos, true, {}); }

std::string shown_name(std::string_view name, size_t maxBytes)
{
    if (!name_needs_escape(name))
        return shown(name, maxBytes, true, {});
    // The leading backslash is already in out and so counts towards maxBytes.
    return shown(name, maxBytes, true, "\\");
}

std::string printable_text(std::string_view text, size_t maxBytes)
{
    return shown(text, maxBytes, false, {});
}

std::string name_list(const std::vector<std::string> &names)
{
    std::string out;
    for (size_t i = 0; i < names.size() && i < 10; ++i)
        out += (i ? ", " : "") + shown_name(names[i]);
    // Twelve names give ten and " and 2 more".
    if (names.size() > 10)
        out += " and " + std::to_string(names.size() - 10) + " more";
    return out;
}

std::string format_text(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative result, a formatting error, gives an empty string.
    std::string out(size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

std::string count_of(unsigned long long count, std::string_view singular)
{
    return std::to_string(count) + " " + std::string(singular) + (count == 1 ? "" : "s");
}

} // namespace quarnel
