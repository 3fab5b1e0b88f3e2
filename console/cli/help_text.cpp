/*
 * Lays out the option table twice: as indented, wrapped plain text for the terminal, and as roff
 * source for a man page. Both walk kOptions in order and skip the rows the tool does not take. The
 * first goes through wrap_words(), the second through roff_text(), which escapes the table's words
 * before the font and paragraph requests are put around them.
 */
#include "console/cli/help_text.h"

#include "console/cli/options.h"

#include <algorithm>

namespace quarnel {

std::string wrap_words(std::string_view text, std::size_t width, std::string_view first,
                       std::string_view indent)
{
    // Greedy: a line takes words while they fit.
    std::string out;
    std::string line(first);
    bool lineHasWords = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        // The 1 is the blank before the word. A word wider than the width is still placed when the
        // line has none yet, so it overruns the line and is not cut.
        if (lineHasWords && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
            lineHasWords = false;
        }
        if (lineHasWords)
            line += ' ';
        line += word;
        lineHasWords = true;
    }
    // Without a word in the text nothing is returned, not even the first line's prefix.
    return lineHasWords ? out + line + "\n" : out;
}

namespace {

// "-h, --help" or "--check FILE": how --help names an option.
std::string option_words(const OptionRow &row)
{
    std::string words = row.alias.empty() ? std::string(row.name) : std::string(row.alias) + ", " + std::string(row.name);
    if (!row.argument.empty())
        words += " " + std::string(row.argument);
    return words;
}

} // namespace

std::string options_help(ConsoleTool tool, std::size_t width)
{
    std::size_t column = 0;
    for (const OptionRow &row : kOptions)
        if (takes(tool, row))
            column = std::max(column, option_words(row).size());
    // Two blanks before the names and two after the longest: with "--check FILE" as the longest,
    // 12 columns, the help starts after 16.
    const std::string indent(2 + column + 2, ' ');
    std::string out = "Options:\n";
    for (const OptionRow &row : kOptions) {
        if (!takes(tool, row))
            continue;
        std::string head = "  " + option_words(row);
        head.resize(indent.size(), ' ');
        out += wrap_words(std::string(row.help) + ".", width, head, indent);
    }
    return out + "\n" + wrap_words(std::string(kOptionRule) + ".", width);
}

std::string roff_text(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // roff reads a line that starts with . or ' as a request; \& takes no width and stops
        // that.
        if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n'))
            out += "\\&";
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    return out;
}

std::string options_manual(ConsoleTool tool)
{
    std::string out = ".SH OPTIONS\n" + roff_text(kOptionRule) + ".\n";
    for (const OptionRow &row : kOptions) {
        if (!takes(tool, row))
            continue;
        std::string head = "\\fB" + roff_text(row.name) + "\\fR";
        if (!row.alias.empty())
            head = "\\fB" + roff_text(row.alias) + "\\fR, " + head;
        if (!row.argument.empty())
            head += " \\fI" + roff_text(row.argument) + "\\fR";
        // Sentences start with a capital in the page, as in its other sections.
        std::string help = roff_text(row.help);
        if (!help.empty() && help.front() >= 'a' && help.front() <= 'z')
            help.front() = char(help.front() - 'a' + 'A');
        out += ".TP\n" + head + "\n" + help + ".\n";
    }
    return out;
}

} // namespace quarnel
