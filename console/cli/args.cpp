#include "console/cli/args.h"

#include <limits>
#include <string_view>

namespace quarnel {

namespace {

Special special_of(const std::vector<std::string> &args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return Special::Help;
    if (args.size() == 1 && args[0] == "--version")
        return Special::Version;
    return Special::None;
}

// "Y" or "N" exactly, as the front end passes them.
bool parse_flag(const std::string &word, const char *what, bool &out, std::string &error)
{
    if (word == "Y" || word == "N") {
        out = word == "Y";
        return true;
    }
    error = std::string(what) + " must be Y or N, not \"" + word + "\"";
    return false;
}

std::string nonempty_path(const std::string &word, const char *what)
{
    return word.empty() ? std::string(what) + " is empty" : std::string();
}

} // namespace

std::variant<uint64_t, std::string> parse_chunk_size(const std::string &size, const std::string &unit)
{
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
        if (c < '0' || c > '9')
            return bad;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (limit - digit) / 10)
            return "chunk size \"" + size + "\" is too large";
        value = value * 10 + digit;
    }
    if (value == 0)
        return bad;
    if (value > limit / factor)
        return "chunk size \"" + size + "\" " + unit + " is too large";
    return value * factor;
}

namespace {

// "--recovery PERCENT" before a split's words, "--repair FILE" alone: always the options, as
// "--check" is (a chunk named so is "./--repair").
constexpr std::string_view kRecoveryWord = "--recovery", kRepairWord = "--repair";

} // namespace

Parsed<SplitJoinOptions> parse_split_join(const std::vector<std::string> &args)
{
    if (!args.empty() && args[0] == kRepairWord) {
        Parsed<SplitJoinOptions> r;
        if (args.size() != 2)
            r.error = "--repair takes one recovery file (NAME.par2)";
        else if ((r.error = nonempty_path(args[1], "the recovery file")).empty())
            r.options = RepairOptions{args[1]};
        return r;
    }
    if (!args.empty() && args[0] == kRecoveryWord) {
        Parsed<SplitJoinOptions> r;
        const std::string percent = args.size() > 1 ? args[1] : std::string();
        const bool digits = !percent.empty() && percent.size() <= 3 &&
                            percent.find_first_not_of("0123456789") == std::string::npos;
        const unsigned value = digits ? unsigned(std::stoul(percent)) : 0;
        if (value < 1 || value > 100) {
            r.error = "--recovery takes a whole number from 1 to 100 (PERCENT), not \"" + percent + "\"";
            return r;
        }
        r = parse_split_join(std::vector<std::string>(args.begin() + 2, args.end()));
        if (r.error.empty() && r.special == Special::None && std::holds_alternative<SplitOptions>(r.options))
            std::get<SplitOptions>(r.options).recoveryPercent = value;
        else if (r.error.empty())
            r.error = "--recovery PERCENT goes before the 5 words of a split";
        return r;
    }
    Parsed<SplitJoinOptions> r;
    r.special = special_of(args);
    if (r.special != Special::None)
        return r;
    if (args.size() == 2) {
        JoinOptions j{args[0], args[1]};
        if (!(r.error = nonempty_path(j.firstChunk, "the first chunk")).empty() ||
            !(r.error = nonempty_path(j.output, "the output path")).empty())
            return r;
        r.options = j;
        return r;
    }
    if (args.size() != 5) {
        r.error = "expected 5 words to split or 2 to join, got " + std::to_string(args.size());
        return r;
    }
    SplitOptions s;
    s.input = args[0];
    s.output = args[4];
    if (!(r.error = nonempty_path(s.input, "the input path")).empty() ||
        !(r.error = nonempty_path(s.output, "the output path")).empty())
        return r;
    auto size = parse_chunk_size(args[1], args[2]);
    if (auto *err = std::get_if<std::string>(&size)) {
        r.error = *err;
        return r;
    }
    s.chunkSize = std::get<uint64_t>(size);
    if (!parse_flag(args[3], "the checksum flag", s.saveChecksum, r.error))
        return r;
    r.options = s;
    return r;
}

Parsed<CompareOptions> parse_compare(const std::vector<std::string> &args)
{
    Parsed<CompareOptions> r;
    r.special = special_of(args);
    if (r.special != Special::None)
        return r;
    if (args.size() != 4) {
        r.error = "expected 4 words, got " + std::to_string(args.size());
        return r;
    }
    CompareOptions &o = r.options;
    o.input = args[0];
    o.other = args[1];
    if (!(r.error = nonempty_path(o.input, "the input path")).empty() ||
        !(r.error = nonempty_path(o.other, "the file to compare with")).empty())
        return r;
    if (!parse_flag(args[2], "the compare mode", o.byteToByte, r.error) ||
        !parse_flag(args[3], "the save flag", o.save, r.error))
        return r;
    return r;
}

Parsed<ChecksumOptions> parse_checksum(const std::vector<std::string> &args)
{
    Parsed<ChecksumOptions> r;
    r.special = special_of(args);
    if (r.special != Special::None)
        return r;
    ChecksumOptions &o = r.options;
    // "--check" is always the option; a file of that name is reachable as "./--check".
    if (!args.empty() && args[0] == "--check") {
        if (args.size() != 2)
            r.error = "--check takes one checksum file";
        else if ((r.error = nonempty_path(args[1], "the checksum file")).empty())
            o.checkFile = args[1];
        return r;
    }
    if (args.size() != 2 && args.size() != 3) {
        r.error = "expected 2 or 3 words, got " + std::to_string(args.size());
        return r;
    }
    o.input = args[0];
    if (!(r.error = nonempty_path(o.input, "the input path")).empty())
        return r;
    if (!parse_flag(args[1], "the save flag", o.save, r.error))
        return r;
    if (o.save && args.size() != 3) {
        r.error = "Y needs an output path after it";
        return r;
    }
    if (!o.save && args.size() != 2) {
        r.error = "an output path is only given after Y";
        return r;
    }
    if (o.save) {
        o.output = args[2];
        if (!(r.error = nonempty_path(o.output, "the output path")).empty())
            return r;
    }
    return r;
}

} // namespace quarnel
