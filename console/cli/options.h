// The options of the three tools, one row each: the name and its short alias, the tools that take
// it, the word it takes and its help text. Parsing, each tool's --help, the man pages' OPTIONS
// sections (packaging/man/man_options.cpp writes them at build time) and the fuzz target of the
// command line all read the rows, so a new option is its enumerator and its row here; what it
// does is the tool's own code, which reads it from GivenOptions.
//
// The words of a command line: options first, then the tool's positional words. Every leading
// word that is exactly the name or alias of one of the tool's options is that option (an option
// with an argument takes the next word, whatever it is); "--" ends the options; the first other
// word starts the positional words. So a file named like an option is "./NAME", or comes after
// "--". The front end passes no option, and a fixed number of positional words after the input
// file: where its input is named like an option, taking it as one leaves too few words, or puts
// one of its flags (Y or N) where no flag goes, both usage errors (flag_word_refusal();
// tests/console/cli/tst_cli_tools holds every row to that, and so does the fuzz target).
#pragma once

#include "common/console_tools.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

enum class Option { Help, Version, Yes, Quiet, Sha256, Check, Recovery, Repair };

// The tools that take an option, a bit for each.
using ToolSet = unsigned;
constexpr ToolSet tool_bit(ConsoleTool tool) { return 1u << unsigned(tool); }
inline constexpr ToolSet kEveryTool =
    tool_bit(ConsoleTool::SplitJoin) | tool_bit(ConsoleTool::Compare) | tool_bit(ConsoleTool::Checksum);

struct OptionRow {
    Option option;
    std::string_view name;     // "--yes"
    std::string_view alias;    // a short name ("-h"), or none
    ToolSet tools;
    std::string_view argument; // the word it takes, as --help names it ("FILE"), or none
    std::string_view help;     // plain text, one or more sentences without the final full stop
};

// In the order of Option; --help and the man pages list a tool's options in this order.
inline constexpr std::array kOptions{
    OptionRow{Option::Help, "--help", "-h", kEveryTool, "",
              "prints the help (the usage, the options and the exit statuses) and exits; it takes "
              "no other words"},
    OptionRow{Option::Version, "--version", "", kEveryTool, "",
              "prints the version and exits; it takes no other words"},
    OptionRow{Option::Yes, "--yes", "", kEveryTool, "",
              "replaces an existing output without asking, as a yes typed at the [y/N] question "
              "would, also without a terminal; an output that is refused before that question (a "
              "folder, a device, a name too long, an input, a member of the set) is still refused"},
    OptionRow{Option::Quiet, "--quiet", "", kEveryTool, "",
              "draws no progress line; errors and the summary line are still printed"},
    OptionRow{Option::Sha256, "--sha256", "", tool_bit(ConsoleTool::Checksum), "",
              "also prints the SHA-256 of INPUT, as the line \"SHA256 (INPUT) = ...\" that "
              "sha256sum --tag prints and sha256sum -c reads back; without it the printed lines "
              "are the three of the sums"},
    OptionRow{Option::Check, "--check", "", tool_bit(ConsoleTool::Checksum), "FILE",
              "checks every file listed in the checksum file FILE instead (names relative to its "
              "folder, absolute ones as they are) and prints NAME: OK, FAILED, MISSING or "
              "UNREADABLE for each; FILE may also be written by sha256sum, sha512sum, sha1sum, "
              "md5sum, b2sum (plain or --tag), be a .sfv file, or a PAR2 recovery set (NAME.par2: "
              "its files are checked slice by slice, and whether it can repair them is said); it "
              "takes no other words"},
    OptionRow{Option::Recovery, "--recovery", "", tool_bit(ConsoleTool::SplitJoin), "PERCENT",
              "with a split: also writes a PAR2 recovery set that protects the chunks, OUTPUT.par2 "
              "and the volumes OUTPUT.volFFF+NNN.par2, its recovery slices PERCENT (a whole number "
              "from 1 to 100) of the input slices, rounded up (never fewer than PERCENT of the chunks, "
              "rounded down, take); a join rebuilds missing and damaged "
              "chunks from such a set, ours or another PAR2 tool's, found beside them"},
    OptionRow{Option::Repair, "--repair", "", tool_bit(ConsoleTool::SplitJoin), "FILE",
              "rebuilds the missing and damaged files that the PAR2 set FILE lists, in its folder, "
              "each put in place whole, a damaged one kept aside first as NAME.damaged (or "
              "NAME.damaged.2, ...); it takes no other words"},
};

static_assert([] {
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        if (std::size_t(kOptions[i].option) != i)
            return false;
    return true;
}(), "kOptions holds the options in the order of Option");

constexpr const OptionRow &option_row(Option option) { return kOptions[std::size_t(option)]; }
constexpr bool takes(ConsoleTool tool, const OptionRow &row) { return (row.tools & tool_bit(tool)) != 0; }

// The rule of the words, as --help and the man pages say it.
inline constexpr std::string_view kOptionRule =
    "Options come before the other words, and -- ends them. A word there that is exactly an "
    "option's name is that option: a file of that name is given as ./NAME, or after --. An "
    "option's word, and the first word after the options or --, is never Y or N: a file of that "
    "name is given as ./Y or ./N";

// The options a command line gave, with the word each took.
class GivenOptions {
public:
    bool has(Option option) const { return given_[std::size_t(option)].has_value(); }
    // The word after the option; empty for an option that takes none or was not given.
    const std::string &argument(Option option) const;
    void give(Option option, std::string argument) { given_[std::size_t(option)] = std::move(argument); }
    // How many options were given.
    std::size_t count() const;

private:
    std::array<std::optional<std::string>, kOptions.size()> given_;
};

// A command line taken apart: its options, and the words after them.
struct OptionWords {
    GivenOptions options;
    std::vector<std::string> positional;
    bool ended = false; // by "--": the words after it are never options
    std::string error;  // an option given twice, or without the word it takes
};

OptionWords read_options(ConsoleTool tool, const std::vector<std::string> &words);

// The refusal of a Y or N where the front end's flags could stand after its input was taken for
// an option: as an option's word, or as the first word after the options or "--". Empty when
// there is none.
std::string flag_word_refusal(const OptionWords &words);

// What to say instead of positionalError, a refusal of the positional words: "unknown option"
// with the nearest option when the first of them looks like an option ("-x", "--sha265"), or that
// options come first when one of them is an option of the tool; else positionalError itself.
std::string explain_refusal(ConsoleTool tool, const OptionWords &words, const std::string &positionalError);

// The option of `tool` whose name or alias is nearest to `word` (up to "=", as in "--check=x") by
// edit distance, a swap of two neighbours counting one; nothing when none is near enough to be
// what was meant.
std::optional<std::string_view> nearest_option(ConsoleTool tool, std::string_view word);

} // namespace quarnel
