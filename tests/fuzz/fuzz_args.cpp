// The command-line words of the three tools: NUL-separated words from the input, where a word
// "\x01" + one byte stands for an option word of the table (console/cli/options.h), so that every
// row is reached without a dictionary. What is accepted must be exactly what the words say, every
// refusal carries a message, and a command line of the front end's shape whose input is named
// like an option is always refused.
#include "console/cli/args.h"
#include "console/cli/options.h"
#include "tests/fuzz/require.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace quarnel;

namespace {

using Wide = unsigned __int128;

bool is_flag(const std::string &w) { return w == "Y" || w == "N"; }
bool is_unit(const std::string &w) { return w == "B" || w == "K" || w == "M"; }

// Every word the table knows, and "--".
std::vector<std::string> option_words()
{
    std::vector<std::string> words{"--"};
    for (const OptionRow &row : kOptions) {
        words.emplace_back(row.name);
        if (!row.alias.empty())
            words.emplace_back(row.alias);
    }
    return words;
}

const OptionRow *row_named(ConsoleTool tool, const std::string &word)
{
    for (const OptionRow &row : kOptions)
        if (takes(tool, row) && (word == row.name || (!row.alias.empty() && word == row.alias)))
            return &row;
    return nullptr;
}

// The words taken apart apart from the parser: the options in front, each taking the next word
// when its row says so, up to "--" or the first other word.
struct Expected {
    std::vector<const OptionRow *> given;
    std::vector<std::string> arguments; // beside given
    std::vector<std::string> positional;
    bool ended = false;
    bool bad = false; // an option twice, or without its word
};

Expected expected_words(ConsoleTool tool, const std::vector<std::string> &w)
{
    Expected e;
    size_t i = 0;
    while (i < w.size()) {
        if (w[i] == "--") {
            e.ended = true;
            ++i;
            break;
        }
        const OptionRow *row = row_named(tool, w[i]);
        if (!row)
            break;
        for (const OptionRow *g : e.given)
            e.bad = e.bad || g == row;
        std::string argument;
        if (!row->argument.empty()) {
            if (i + 1 == w.size()) {
                e.bad = true;
                return e;
            }
            argument = w[i + 1];
            ++i;
        }
        e.given.push_back(row);
        e.arguments.push_back(argument);
        ++i;
    }
    e.positional.assign(w.begin() + std::ptrdiff_t(i), w.end());
    return e;
}

bool given(const Expected &e, Option option)
{
    for (const OptionRow *row : e.given)
        if (row->option == option)
            return true;
    return false;
}

// What the parser must say about the options: the same ones given, with the same words;
// --help and --version only alone. Returns false when nothing further is to be checked.
template <typename Parsed>
bool check_options(const Parsed &r, const Expected &e)
{
    if (e.bad) {
        require(!r.error.empty(), "an option twice or without its word accepted");
        return false;
    }
    for (const OptionRow &row : kOptions) {
        bool want = false;
        std::string argument;
        for (size_t i = 0; i < e.given.size(); ++i)
            if (e.given[i] == &row) {
                want = true;
                argument = e.arguments[i];
            }
        require(r.given.has(row.option) == want, "options differ from the words");
        require(r.given.argument(row.option) == argument, "an option's word differs");
    }
    const bool alone = e.given.size() == 1 && e.positional.empty() && !e.ended;
    for (const auto &[option, special] : {std::pair{Option::Help, Special::Help},
                                          std::pair{Option::Version, Special::Version}})
        if (given(e, option)) {
            require(alone ? r.special == special : !r.error.empty(), "--help/--version misread");
            return false;
        }
    require(r.special == Special::None, "--help/--version taken from other words");
    if (!r.error.empty())
        return false;
    // Accepted: no flag word where the front end's flags could stand after an input taken for
    // an option.
    for (const std::string &argument : e.arguments)
        require(!is_flag(argument), "Y or N accepted as an option's word");
    require((e.given.empty() && !e.ended) || e.positional.empty() || !is_flag(e.positional.front()),
            "Y or N accepted right after the options");
    return true;
}

// The chunk size worked out apart from the parser, in wide arithmetic; 0 when not acceptable.
uint64_t expected_chunk_size(const std::string &size, const std::string &unit)
{
    const Wide factor = unit == "B" ? 1 : unit == "K" ? 1024 : unit == "M" ? 1048576 : 0;
    const Wide limit = Wide(std::numeric_limits<int64_t>::max());
    if (factor == 0 || size.empty())
        return 0;
    Wide value = 0;
    for (char c : size) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + unsigned(c - '0');
        // Testing after each digit also keeps the wide value from wrapping on long input: it is at
        // most 2^63-1 before the next step, so it stays below 2^67.
        if (value > limit) // digits never make it smaller again
            return 0;
    }
    value *= factor;
    // For example, 8796093022207 with "M" fits, while 8796093022208 with "M" is exactly 2^63, one
    // above the limit, and gives 0.
    return value > limit ? 0 : uint64_t(value);
}

void check_chunk_size(const std::string &size, const std::string &unit)
{
    const auto r = parse_chunk_size(size, unit);
    const uint64_t expected = expected_chunk_size(size, unit);
    if (const auto *err = std::get_if<std::string>(&r)) {
        require(!err->empty(), "chunk size refused without a message");
        require(expected == 0, "a valid chunk size refused");
    } else {
        require(std::get<uint64_t>(r) == expected, "chunk size differs from the words");
    }
}

// The front end's shapes (its first word the input as typed), which must never be taken for
// other work when that input is named like an option of the tool or "--".
bool input_named_like_option(ConsoleTool tool, const std::vector<std::string> &w)
{
    return !w.empty() && (w[0] == "--" || row_named(tool, w[0]));
}

void check_split_join(const std::vector<std::string> &w)
{
    const auto r = parse_split_join(w);
    if (w.size() == 5 && is_unit(w[2]) && is_flag(w[3]) && input_named_like_option(ConsoleTool::SplitJoin, w))
        require(!r.error.empty(), "a split of the front end with an input named like an option accepted");
    const Expected e = expected_words(ConsoleTool::SplitJoin, w);
    if (!check_options(r, e))
        return;
    const std::vector<std::string> &p = e.positional;
    if (const auto *j = std::get_if<JoinOptions>(&r.options)) {
        require(!r.given.has(Option::Recovery) && !r.given.has(Option::Repair), "--recovery or --repair taken for a join");
        require(p.size() == 2 && j->firstChunk == p[0] && j->output == p[1] && !p[0].empty() &&
                    !p[1].empty() && p[0].size() > 4 && p[0].ends_with(".001"),
                "join options differ from the words");
        return;
    }
    if (const auto *repair = std::get_if<RepairOptions>(&r.options)) {
        require(p.empty() && r.given.has(Option::Repair) && !r.given.has(Option::Recovery) &&
                    repair->setFile == r.given.argument(Option::Repair) && !repair->setFile.empty(),
                "repair options differ from the words");
        return;
    }
    require(!r.given.has(Option::Repair), "--repair taken with other words");
    const auto &s = std::get<SplitOptions>(r.options);
    require(p.size() == 5, "split accepted without 5 words");
    const std::string &percent = r.given.argument(Option::Recovery);
    require(r.given.has(Option::Recovery)
                ? s.recoveryPercent >= 1 && s.recoveryPercent <= 100 && std::to_string(s.recoveryPercent) ==
                      percent.substr(std::min(percent.find_first_not_of('0'), percent.size() - 1))
                : s.recoveryPercent == 0,
            "split recovery percent differs from the words");
    require(s.input == p[0] && s.output == p[4] && !s.input.empty() && !s.output.empty(),
            "split paths differ from the words");
    require(s.chunkSize != 0 && s.chunkSize == expected_chunk_size(p[1], p[2]),
            "split chunk size differs from the words");
    require(is_flag(p[3]) && s.saveChecksum == (p[3] == "Y"), "split flag differs from the word");
}

void check_compare(const std::vector<std::string> &w)
{
    const auto r = parse_compare(w);
    if (w.size() == 4 && is_flag(w[2]) && is_flag(w[3]) && input_named_like_option(ConsoleTool::Compare, w))
        require(!r.error.empty(), "a comparison of the front end with an input named like an option accepted");
    const Expected e = expected_words(ConsoleTool::Compare, w);
    if (!check_options(r, e))
        return;
    const std::vector<std::string> &p = e.positional;
    const CompareOptions &o = r.options;
    require(p.size() == 4 && o.input == p[0] && o.other == p[1] && !o.input.empty() &&
                !o.other.empty(),
            "compare paths differ from the words");
    require(is_flag(p[2]) && is_flag(p[3]) && o.byteToByte == (p[2] == "Y") && o.save == (p[3] == "Y"),
            "compare flags differ from the words");
}

void check_checksum(const std::vector<std::string> &w)
{
    const auto r = parse_checksum(w);
    const bool frontEndShape = (w.size() == 2 && is_flag(w[1])) || (w.size() == 3 && w[1] == "Y");
    if (frontEndShape && input_named_like_option(ConsoleTool::Checksum, w))
        require(!r.error.empty(), "sums of the front end with an input named like an option accepted");
    const Expected e = expected_words(ConsoleTool::Checksum, w);
    if (!check_options(r, e))
        return;
    const std::vector<std::string> &p = e.positional;
    const ChecksumOptions &o = r.options;
    if (given(e, Option::Check)) {
        const std::string &file = r.given.argument(Option::Check);
        require(p.empty() && o.checkFile == file && !file.empty() && !is_flag(file) &&
                    !given(e, Option::Sha256) && o.input.empty(),
                "--check file differs from the words");
        return;
    }
    require(o.checkFile.empty(), "--check taken from other words");
    require(!p.empty() && o.input == p[0] && !o.input.empty(), "checksum input differs from the word");
    require(p.size() >= 2 && is_flag(p[1]) && o.save == (p[1] == "Y"), "save flag differs");
    require(o.save ? (p.size() == 3 && o.output == p[2] && !o.output.empty())
                   : (p.size() == 2 && o.output.empty()),
            "checksum output differs from the words");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<std::string> optionWords = option_words();
    std::vector<std::string> words;
    if (size > 0) {
        const std::string all(reinterpret_cast<const char *>(data), size);
        size_t start = 0;
        for (;;) {
            const size_t end = all.find('\0', start);
            std::string word = all.substr(start, end - start);
            if (word.size() == 2 && word[0] == '\x01')
                word = optionWords[uint8_t(word[1]) % optionWords.size()];
            words.push_back(std::move(word));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (size_t i = 0; i + 1 < words.size(); ++i)
        check_chunk_size(words[i], words[i + 1]);
    check_split_join(words);
    check_compare(words);
    check_checksum(words);
    return 0;
}
