/*
 * Fills the tools' names into the exit status texts and lays out the paragraph for --help.
 * exit_status_help() joins the briefs of kExitStatuses into one long string, passing them through
 * with_tool_words(), and then wraps it at the spaces, so a new row needs no change here.
 */
#include "console/cli/errors.h"

#include <string>

namespace quarnel {

std::string with_tool_words(std::string_view text, std::string_view compare, std::string_view check)
{
    static constexpr std::string_view kCompare = "{compare}";
    static constexpr std::string_view kCheck = "{check}";
    std::string out;
    // A single pass from left to right: inserted words are not searched again, and a brace that
    // starts neither mark is copied as it is.
    while (!text.empty()) {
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

    // Greedy wrap: a line takes words while they fit.
    std::string out;
    std::string line;
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos)
            end = words.size();
        const std::string_view word(words.data() + start, end - start);
        // The 1 is the space before the word. A word longer than width still gets a line, since an
        // empty line takes any word.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
        start = end + 1;
    }
    return out + line + "\n";
}

} // namespace quarnel
