/*
 * Takes a command line apart and words the refusals when it does not fit. read_options() consumes
 * the leading options and leaves the rest as positional words, noting the first error in its
 * result instead of throwing; flag_word_refusal() and explain_refusal() then work on that result.
 * option_named() matches only the rows that the given tool takes, so one word can be an option for
 * one tool and unknown to another.
 */
#include "console/cli/options.h"

#include "console/cli/printable.h"

#include <algorithm>

namespace quarnel {

// The shared empty string lets a reference be returned when the option is absent, so has() is what
// tells an absent option from one given without a word.
const std::string &GivenOptions::argument(Option option) const
{
    static const std::string none;
    const std::optional<std::string> &given = given_[std::size_t(option)];
    return given ? *given : none;
}

std::size_t GivenOptions::count() const
{
    return std::size_t(std::count_if(given_.begin(), given_.end(), [](const auto &g) { return g.has_value(); }));
}

namespace {

constexpr std::string_view kEndOfOptions = "--";

const OptionRow *option_named(ConsoleTool tool, std::string_view word)
{
    for (const OptionRow &row : kOptions)
        if (takes(tool, row) && (word == row.name || (!row.alias.empty() && word == row.alias)))
            return &row;
    return nullptr;
}

// "-x", "--sha265": a word that a person meant as an option ("-" alone is none).
bool looks_like_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

// Optimal string alignment distance: insertions, deletions, replacements, and swaps of two
// neighbours, each one step.
size_t edit_distance(std::string_view a, std::string_view b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b; row and
    // column 0 are plain insertions and deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
            // A swap continues from two letters back in both words: --sha265 against --sha256
            // costs 1 here, where replacements alone cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The tool whose option this word is, when it is another tool's.
std::optional<std::string_view> tool_taking(std::string_view word)
{
    for (const ConsoleToolRow &tool : kConsoleTools)
        if (option_named(tool.tool, word))
            return tool.name;
    return std::nullopt;
}

} // namespace

OptionWords read_options(ConsoleTool tool, const std::vector<std::string> &words)
{
    OptionWords r;
    size_t i = 0;
    for (; i < words.size(); ++i) {
        if (words[i] == kEndOfOptions) {
            r.ended = true;
            ++i;
            break;
        }
        const OptionRow *row = option_named(tool, words[i]);
        if (!row)
            break;
        // Only the first error is kept, and reading goes on after a repeated option, whose later
        // word replaces the earlier one.
        if (r.options.has(row->option) && r.error.empty())
            r.error = std::string(row->name) + " is given twice";
        std::string argument;
        if (!row->argument.empty()) {
            if (i + 1 == words.size()) {
                if (r.error.empty())
                    r.error = std::string(row->name) + " needs its " + std::string(row->argument) + " after it";
                // No words are left to be positional, and the option is not recorded as given.
                i = words.size();
                break;
            }
            // Taken whatever it is, so in "--check -- x" the -- is the file and does not end the
            // options.
            argument = words[++i];
        }
        r.options.give(row->option, std::move(argument));
    }
    r.positional.assign(words.begin() + std::ptrdiff_t(std::min(i, words.size())), words.end());
    return r;
}

std::optional<std::string_view> nearest_option(ConsoleTool tool, std::string_view word)
{
    word = word.substr(0, word.find('='));
    std::optional<std::string_view> best;
    size_t bestDistance = 0;
    for (const OptionRow &row : kOptions) {
        if (!takes(tool, row))
            continue;
        for (const std::string_view name : {row.name, row.alias}) {
            // Near enough: at most two steps, and fewer than half the name's letters. (A word
            // whose length differs by more is none: it is not measured.)
            if (name.empty() || word.size() > name.size() + 2 || name.size() > word.size() + 2)
                continue;
            const size_t distance = edit_distance(word, name);
            // At two letters an alias such as -h passes only at distance 0, as when -h=x was cut
            // to -h; --yes, with five, allows two steps.
            if (distance > 2 || 2 * distance >= name.size())
                continue;
            if (!best || distance < bestDistance) {
                best = row.name;
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::string flag_word_refusal(const OptionWords &words)
{
    const auto flag = [](const std::string &w) { return w == "Y" || w == "N"; };
    for (const OptionRow &row : kOptions)
        if (!row.argument.empty() && words.options.has(row.option) && flag(words.options.argument(row.option))) {
            const std::string &w = words.options.argument(row.option);
            return std::string(row.name) + " takes its " + std::string(row.argument) + ", not " + w +
                   " (a file of that name is ./" + w + ")";
        }
    // Without an option or -- before it, a leading Y or N is left alone as a plain positional
    // word.
    if ((words.options.count() > 0 || words.ended) && !words.positional.empty() && flag(words.positional.front())) {
        const std::string &w = words.positional.front();
        return w + " right after the options is no file name (a file of that name is ./" + w + ")";
    }
    return {};
}

std::string explain_refusal(ConsoleTool tool, const OptionWords &words, const std::string &positionalError)
{
    if (words.ended || words.positional.empty())
        return positionalError;
    const std::string &first = words.positional.front();
    // read_options() stops at the first word that is no option of the tool, so a dash here means
    // an unknown one. For the compare tool, --check is near none of its options and is explained
    // as another tool's.
    if (looks_like_option(first)) {
        std::string said = "unknown option " + shown_name(first);
        if (const auto near = nearest_option(tool, first))
            return said + "; did you mean " + std::string(*near) + "?";
        if (const auto other = tool_taking(first))
            return said + " (an option of " + std::string(*other) + ")";
        return said;
    }
    for (const std::string &word : words.positional)
        if (option_named(tool, word))
            return word + ": options come before the other words";
    return positionalError;
}

} // namespace quarnel
