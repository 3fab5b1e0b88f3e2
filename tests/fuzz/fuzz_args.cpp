// The command-line words of the three tools: NUL-separated words from the input. What is accepted
// must be exactly what the words say; every refusal carries a message.
#include "console/cli/args.h"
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

// Splits each input at its NUL bytes into a word list and gives that same list to the split/join,
// compare and checksum parsers, while neighbouring words also go to the chunk-size parser as a
// size and a unit. Each check reads the parser's result and holds it against the words themselves,
// using small rules written out here instead of the parser's own. The help and version result is
// compared first, and accepted options must then match the words in count, place and value. A
// mismatch is reported through require.
bool is_flag(const std::string &w) { return w == "Y" || w == "N"; }

// The option counts only when it stands alone: "--help" followed by another word is expected to
// give None, so it is left to the ordinary rules.
Special expected_special(const std::vector<std::string> &w)
{
    if (w.size() == 1 && (w[0] == "--help" || w[0] == "-h"))
        return Special::Help;
    if (w.size() == 1 && w[0] == "--version")
        return Special::Version;
    return Special::None;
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

void check_split_join(const std::vector<std::string> &w)
{
    const auto r = parse_split_join(w);
    require(r.special == expected_special(w), "--help/--version misread (split/join)");
    if (r.special != Special::None)
        return;
    if (!r.error.empty())
        return;
    if (const auto *j = std::get_if<JoinOptions>(&r.options)) {
        // The word count is tested first, so that short-circuiting keeps w[0] and w[1] in range.
        require(w.size() == 2 && j->firstChunk == w[0] && j->output == w[1] && !w[0].empty() &&
                    !w[1].empty(),
                "join options differ from the words");
        return;
    }
    const auto &s = std::get<SplitOptions>(r.options);
    require(w.size() == 5, "split accepted without 5 words");
    require(s.input == w[0] && s.output == w[4] && !s.input.empty() && !s.output.empty(),
            "split paths differ from the words");
    // Zero stands for "not acceptable" in the expected value, so equality alone would let a zero
    // chunk size pass for refused words.
    require(s.chunkSize != 0 && s.chunkSize == expected_chunk_size(w[1], w[2]),
            "split chunk size differs from the words");
    require(is_flag(w[3]) && s.saveChecksum == (w[3] == "Y"), "split flag differs from the word");
}

void check_compare(const std::vector<std::string> &w)
{
    const auto r = parse_compare(w);
    require(r.special == expected_special(w), "--help/--version misread (compare)");
    if (r.special != Special::None || !r.error.empty())
        return;
    const CompareOptions &o = r.options;
    require(w.size() == 4 && o.input == w[0] && o.other == w[1] && !o.input.empty() &&
                !o.other.empty(),
            "compare paths differ from the words");
    // Without is_flag, a word such as "x" would pass as "N", since both compare unequal to "Y".
    require(is_flag(w[2]) && is_flag(w[3]) && o.byteToByte == (w[2] == "Y") && o.save == (w[3] == "Y"),
            "compare flags differ from the words");
}

void check_checksum(const std::vector<std::string> &w)
{
    const auto r = parse_checksum(w);
    require(r.special == expected_special(w), "--help/--version misread (checksum)");
    if (r.special != Special::None || !r.error.empty())
        return;
    const ChecksumOptions &o = r.options;
    if (!w.empty() && w[0] == "--check") {
        require(w.size() == 2 && o.checkFile == w[1] && !o.checkFile.empty() && o.input.empty(),
                "--check file differs from the word");
        return;
    }
    require(o.checkFile.empty(), "--check taken from other words");
    require(!w.empty() && o.input == w[0] && !o.input.empty(), "checksum input differs from the word");
    require(w.size() >= 2 && is_flag(w[1]) && o.save == (w[1] == "Y"), "save flag differs");
    // "Y" needs a third word as the output path; "N" must end after two words and leave the output
    // empty.
    require(o.save ? (w.size() == 3 && o.output == w[2] && !o.output.empty())
                   : (w.size() == 2 && o.output.empty()),
            "checksum output differs from the words");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> words;
    if (size > 0) {
        const std::string all(reinterpret_cast<const char *>(data), size);
        size_t start = 0;
        for (;;) {
            const size_t end = all.find('\0', start);
            // At the last word end is npos, and substr clamps the huge count to what is left.
            // Empty words are kept: "a", NUL gives "a" and "".
            words.push_back(all.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // Pairs overlap, so a middle word is tried both as unit and as size. Writing i + 1 avoids the
    // wrap that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        check_chunk_size(words[i], words[i + 1]);
    check_split_join(words);
    check_compare(words);
    check_checksum(words);
    return 0;
}
