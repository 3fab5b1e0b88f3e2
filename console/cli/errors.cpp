/*
 * Turns the exit status table into text for the terminal: each row's code and brief words, joined
 * into one paragraph that wrap_words() breaks into lines, with the tool words put in by
 * with_tool_words().
 */
#include "console/cli/errors.h"

#include "console/cli/help_text.h"

#include <string>

namespace quarnel {

std::string with_tool_words(std::string_view text, std::string_view compare, std::string_view check)
{
    static constexpr std::string_view kCompare = "{compare}";
    static constexpr std::string_view kCheck = "{check}";
    std::string out;
    while (!text.empty()) {
        // Both placeholders are tried at each position, and the words put in are not scanned
        // again, so a tool name holding {check} stays as it is.
        if (text.starts_with(kCompare)) {
            out += compare;
            text.remove_prefix(kCompare.size());
        } else if (text.starts_with(kCheck)) {
            out += check;
            text.remove_prefix(kCheck.size());
        } else {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string exit_status_help(std::string_view compare, std::size_t width)
{
    std::string words = "Exit status:";
    for (const ExitStatusRow &row : kExitStatuses)
        words += " " + std::to_string(row.code) + " " + with_tool_words(row.brief, compare, "--check") +
                 (row.code == kExitStatuses.back().code ? "." : ",");
    words += " Partial outputs are never left behind.";
    return wrap_words(words, width);
}

} // namespace quarnel
