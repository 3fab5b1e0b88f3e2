/*
 * Turns each tool's words into its options struct, or into an error text. The three public parsers
 * hand parse_words() their tool and a function for the positional words. parse_words() reads the
 * options first, settles --help and --version, refuses misplaced flags, and only then calls that
 * function. Throughout, an empty string means success, so errors are passed up as returned text
 * and nothing here throws on purpose. On an error the options may be partly filled, so callers
 * must look at the error first.
 */
#include "console/cli/args.h"

#include "console/checksum_file/split_set.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"

#include <limits>
#include <utility>

namespace quarnel {

namespace {

// "Y" or "N" exactly, as the front end passes them.
bool parse_flag(const std::string &word, const char *what, bool &out, std::string &error)
{
    // Lower case is refused as well. On failure `out` keeps its old value and only `error` is set.
    if (word == "Y" || word == "N") {
        out = word == "Y";
        return true;
    }
    error = std::string(what) + " must be Y or N, not \"" + word + "\"";
    return false;
}

// Returns the error text, or an empty string when the path will do, so callers can test and pass
// it on in one statement.
std::string nonempty_path(const std::string &word, const char *what)
{
    return word.empty() ? std::string(what) + " is empty" : std::string();
}

} // namespace

std::variant<uint64_t, std::string> parse_chunk_size(const std::string &size, const std::string &unit)
{
    // Left unset here: an unknown unit returns before the factor is used.
    uint64_t factor;
    if (unit == "B")
        factor = 1;
    else if (unit == "K")
        factor = 1024;
    else if (unit == "M")
        factor = 1048576;
    else
        return "size unit must be B, K or M, not \"" + unit + "\"";
    const std::string bad = "chunk size must be a positive whole number, not \"" + size + "\"";
    if (size.empty())
        return bad;
    uint64_t value = 0;
    // Files are addressed with off_t, so nothing past its range is a usable size.
    constexpr uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max());
    for (char c : size) {
        // Digits alone pass, so signs, blanks and fractions such as "+5" or "1.5" are refused.
        if (c < '0' || c > '9')
            return bad;
        const uint64_t digit = uint64_t(c - '0');
        // Tested before multiplying, so that value * 10 + digit cannot pass the limit. With limit
        // 9223372036854775807 and value 922337203685477580, a next digit of 7 is accepted and 8 is
        // refused.
        if (value > (limit - digit) / 10)
            return "chunk size \"" + size + "\" is too large";
        value = value * 10 + digit;
    }
    // "0" and "000" get through the loop and are caught here.
    if (value == 0)
        return bad;
    // Dividing the limit avoids an overflow in the product: for K the largest size is
    // 9007199254740991. "64" with "K" gives 65536.
    if (value > limit / factor)
        return "chunk size \"" + size + "\" " + unit + " is too large";
    return value * factor;
}

namespace {

// The positional words of each tool into its options; an error text when they do not fit.

std::string join_words(const std::vector<std::string> &args, JoinOptions &j)
{
    // Needs exactly the two words that split_join_words() has counted.
    j = {args[0], args[1]};
    if (std::string e = nonempty_path(j.firstChunk, "the first chunk"); !e.empty())
        return e;
    if (std::string e = nonempty_path(j.output, "the output path"); !e.empty())
        return e;
    // Must precede the ending test, which also fails for a bare ".001" but would complain of a
    // missing ending that is there.
    if (file_name_part(j.firstChunk) == ".001")
        return "the first chunk must have a name before .001 (NAME.001): " + shown_name(j.firstChunk);
    if (!ends_with_001(j.firstChunk))
        return "the first chunk must end in .001: " + shown_name(j.firstChunk);
    return {};
}

// --recovery's PERCENT: a whole number from 1 to 100; 0 when it is none.
unsigned recovery_percent(const std::string &word)
{
    // The cap of three digits keeps std::stoul within range. "007" gives 7, while "000" and "101"
    // both end as 0.
    if (word.empty() || word.size() > 3 || word.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned value = unsigned(std::stoul(word));
    return value <= 100 ? value : 0;
}

std::string split_join_words(const OptionWords &words, SplitJoinOptions &options)
{
    const std::vector<std::string> &args = words.positional;
    // Repair is settled before the words are counted, because it takes none and would otherwise
    // fail as neither split nor join.
    if (words.options.has(Option::Repair)) {
        const std::string &file = words.options.argument(Option::Repair);
        if (!args.empty() || words.options.has(Option::Recovery))
            return "--repair takes one recovery file (NAME.par2) and no other words";
        if (std::string e = nonempty_path(file, "the recovery file"); !e.empty())
            return e;
        options = RepairOptions{file};
        return {};
    }
    // The percentage is judged before the word count, so a bad one is reported even with the wrong
    // number of words. The count test also keeps --recovery away from a join.
    if (words.options.has(Option::Recovery)) {
        const std::string &percent = words.options.argument(Option::Recovery);
        if (recovery_percent(percent) == 0)
            return "--recovery takes a whole number from 1 to 100 (PERCENT), not \"" + percent + "\"";
        if (args.size() != 5)
            return "--recovery PERCENT goes with the 5 words of a split, got " + std::to_string(args.size());
    }
    if (args.size() == 2) {
        JoinOptions j;
        std::string error = join_words(args, j);
        // Stored even when join_words() failed; the returned error tells the caller not to use it.
        options = j;
        return error;
    }
    if (args.size() != 5)
        return "expected 5 words to split or 2 to join, got " + std::to_string(args.size());
    // The five words are input, size, unit, checksum flag and output, as in "in.bin 64 M Y out".
    SplitOptions s;
    s.input = args[0];
    s.output = args[4];
    if (std::string e = nonempty_path(s.input, "the input path"); !e.empty())
        return e;
    if (std::string e = nonempty_path(s.output, "the output path"); !e.empty())
        return e;
    auto size = parse_chunk_size(args[1], args[2]);
    if (auto *err = std::get_if<std::string>(&size))
        return *err;
    s.chunkSize = std::get<uint64_t>(size);
    std::string error;
    if (!parse_flag(args[3], "the checksum flag", s.saveChecksum, error))
        return error;
    // A given percentage was proved to be 1 to 100 above, so 0 here can only mean that --recovery
    // was not given.
    s.recoveryPercent = recovery_percent(words.options.argument(Option::Recovery));
    // Assigned last, so a refused split leaves the variant as it was.
    options = s;
    return {};
}

std::string compare_words(const OptionWords &words, CompareOptions &o)
{
    const std::vector<std::string> &args = words.positional;
    if (args.size() != 4)
        return "expected 4 words, got " + std::to_string(args.size());
    o.input = args[0];
    o.other = args[1];
    if (std::string e = nonempty_path(o.input, "the input path"); !e.empty())
        return e;
    if (std::string e = nonempty_path(o.other, "the file to compare with"); !e.empty())
        return e;
    std::string error;
    // The second flag is not parsed when the first is bad, so the error names the first bad one.
    if (!parse_flag(args[2], "the compare mode", o.byteToByte, error) ||
        !parse_flag(args[3], "the save flag", o.save, error))
        return error;
    return {};
}

std::string check_words(const OptionWords &words, ChecksumOptions &o)
{
    const std::string &file = words.options.argument(Option::Check);
    // The checksum file is the option's own argument, so any positional word is one too many.
    if (!words.positional.empty())
        return "--check takes one checksum file";
    if (std::string e = nonempty_path(file, "the checksum file"); !e.empty())
        return e;
    if (words.options.has(Option::Sha256))
        return "--sha256 does not go with --check";
    o.checkFile = file;
    return {};
}

std::string checksum_words(const OptionWords &words, ChecksumOptions &o)
{
    // Goes first because --check replaces the positional words, which the counts below would
    // demand.
    if (words.options.has(Option::Check))
        return check_words(words, o);
    const std::vector<std::string> &args = words.positional;
    if (args.size() != 2 && args.size() != 3)
        return "expected 2 or 3 words, got " + std::to_string(args.size());
    o.input = args[0];
    if (std::string e = nonempty_path(o.input, "the input path"); !e.empty())
        return e;
    std::string error;
    if (!parse_flag(args[1], "the save flag", o.save, error))
        return error;
    // The flag decides how many words are right: "in.bin N" or "in.bin Y out". This test also
    // guarantees that args[2] exists where it is read below.
    if (o.save && args.size() != 3)
        return "Y needs an output path after it";
    if (!o.save && args.size() != 2)
        return "an output path is only given after Y";
    if (o.save) {
        o.output = args[2];
        if (std::string e = nonempty_path(o.output, "the output path"); !e.empty())
            return e;
    }
    return {};
}

// The options, then the positional words by `positional`; --help and --version stand alone.
template <typename Options>
Parsed<Options> parse_words(ConsoleTool tool, const std::vector<std::string> &args,
                            std::string (*positional)(const OptionWords &, Options &))
{
    Parsed<Options> r;
    const OptionWords words = read_options(tool, args);
    // Filled before any return, so the given options are known even when the words are refused.
    r.given = words.options;
    if (!words.error.empty()) {
        r.error = words.error;
        return r;
    }
    for (const auto &[option, special] : {std::pair{Option::Help, Special::Help},
                                          std::pair{Option::Version, Special::Version}}) {
        if (!words.options.has(option))
            continue;
        // With both --help and --version given, the count is 2 and the loop refuses at Help, which
        // it meets first.
        if (words.options.count() > 1 || !words.positional.empty() || words.ended)
            r.error = std::string(option_row(option).name) + " takes no other words";
        else
            r.special = special;
        return r;
    }
    // The front end's flags where it passes them after an input named like an option:
    // "sumtally --check N", "sumtally --yes Y N" must not check or sum a file N or Y.
    if (std::string error = flag_word_refusal(words); !error.empty()) {
        r.error = error;
        return r;
    }
    // Fills r.options in place; a refusal goes through explain_refusal() with the words, so the
    // final text can depend on them.
    if (std::string error = positional(words, r.options); !error.empty())
        r.error = explain_refusal(tool, words, error);
    return r;
}

} // namespace

Parsed<SplitJoinOptions> parse_split_join(const std::vector<std::string> &args)
{
    return parse_words(ConsoleTool::SplitJoin, args, split_join_words);
}

Parsed<CompareOptions> parse_compare(const std::vector<std::string> &args)
{
    return parse_words(ConsoleTool::Compare, args, compare_words);
}

Parsed<ChecksumOptions> parse_checksum(const std::vector<std::string> &args)
{
    return parse_words(ConsoleTool::Checksum, args, checksum_words);
}

} // namespace quarnel
