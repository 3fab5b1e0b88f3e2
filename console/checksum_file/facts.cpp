/*
 * Holds the table of facts that can be given for a file, and the questions asked of it. A row's
 * index is also its bit in a FactSet, so the table's order fixes both the sets and the order of
 * output. Each row carries functions that turn its field of Sums into text and back, which lets
 * the parser, the writer and the comparison work on any fact alike. Storing does not report bad
 * text, so fact_value_fits has to be called first.
 */
#include "console/checksum_file/facts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace quarnel {

// Pads with zeros to eight digits, so 0x2a gives "0000002a"; the ninth byte of the buffer is for
// the closing NUL.
std::string hex8(uint32_t value)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", value);
    return buf;
}

namespace {

std::string show_size(const Sums &s) { return std::to_string(s.size); }
void store_size(const std::string &v, Sums &s) { std::from_chars(v.data(), v.data() + v.size(), s.size); }

// The field is a template argument, so each sum gets a plain function of its own that the
// constexpr table can refer to.
template <uint32_t Sums::*Field>
std::string show_sum(const Sums &s)
{
    return hex8(s.*Field);
}
template <uint32_t Sums::*Field>
void store_sum(const std::string &v, Sums &s)
{
    // Base 16 takes both cases, and show_sum prints lower case, so the case used in a list makes
    // no difference.
    std::from_chars(v.data(), v.data() + v.size(), s.*Field, 16);
}

template <size_t Slot>
std::string show_digest(const Sums &s)
{
    return s.digest(Slot);
}
template <size_t Slot>
void store_digest(const std::string &v, Sums &s)
{
    std::string &d = s.digest(Slot);
    d = v;
    // Digests are kept as text and compared as text, so A-F are lowered: 'A' is 65, and 65 + 32 =
    // 97 is 'a'.
    std::transform(d.begin(), d.end(), d.begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
}

template <size_t Slot>
constexpr ChecksumFact digest_fact()
{
    constexpr DigestKind kind = kDigests[Slot];
    // Two hex digits a byte: a digest of 32 bytes has 64.
    return {kind.tag, 2 * kind.bytes, kind.written ? FactUse::Written : FactUse::ReadOnly, Slot,
            show_digest<Slot>, store_digest<Slot>};
}

// The three sums, then one row for each digest. The order of the rows is the order of the lines
// written for a file.
template <size_t... Slot>
constexpr auto all_facts(std::index_sequence<Slot...>)
{
    return std::array{
        ChecksumFact{"SIZE", 0, FactUse::Sum, std::nullopt, show_size, store_size},
        ChecksumFact{"ADLER32", 8, FactUse::Sum, std::nullopt, show_sum<&Sums::adler32>,
                     store_sum<&Sums::adler32>},
        ChecksumFact{"FLETCHER32", 8, FactUse::Sum, std::nullopt, show_sum<&Sums::fletcher32>,
                     store_sum<&Sums::fletcher32>},
        digest_fact<Slot>()...,
    };
}
constexpr auto kFacts = all_facts(std::make_index_sequence<kDigestAlgos>());
static_assert(kFacts.size() <= 32, "FactSet holds a bit a row");

} // namespace

std::span<const ChecksumFact> checksum_facts() { return kFacts; }

std::optional<size_t> fact_by_tag(std::string_view tag)
{
    // All main tags are tried before any other tag, so a row's own tag wins over the same word
    // among another row's otherTags. Case counts in both.
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].tag == tag)
            return i;
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest && has_word(kDigests[*kFacts[i].digest].otherTags, tag))
            return i;
    return std::nullopt;
}

bool has_word(std::string_view words, std::string_view word)
{
    while (!words.empty()) {
        const size_t blank = words.find(' ');
        // At the last word `blank` is npos, and substr then takes all that is left.
        if (words.substr(0, blank) == word)
            return true;
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return false;
}

size_t fact_of_digest(size_t slot)
{
    // A row without a digest has an empty optional, which equals no slot. An unknown slot gives
    // the number of rows, which is not a valid row.
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest == slot)
            return i;
    return kFacts.size();
}

FactSet sum_facts()
{
    FactSet set = 0;
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].use == FactUse::Sum)
            set |= fact_bit(i);
    return set;
}

std::string sum_fact_names()
{
    std::string names;
    std::string last;
    for (const ChecksumFact &f : kFacts)
        if (f.use == FactUse::Sum) {
            // Each name is held back one step, so that the last can follow "and": "SIZE", then
            // "SIZE, ADLER32", then "SIZE, ADLER32 and FLETCHER32".
            if (!last.empty())
                names += (names.empty() ? "" : ", ") + last;
            last = f.tag;
        }
    return names + " and " + last;
}

FactSet size_fact() { return fact_bit(*fact_by_tag("SIZE")); }

FactSet facts_of(const Sums &sums)
{
    // The three sums are counted as present whatever their values, even 0; a digest is present
    // when its text is not empty.
    FactSet set = sum_facts();
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest && !sums.digest(*kFacts[i].digest).empty())
            set |= fact_bit(i);
    return set;
}

FactSet facts_of_digests(DigestSet digests)
{
    FactSet set = 0;
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest && (digests & digest_bit(*kFacts[i].digest)))
            set |= fact_bit(i);
    return set;
}

// The reverse of facts_of_digests, except that the three sums drop out, having no digest.
DigestSet digests_needed(FactSet facts)
{
    DigestSet set = 0;
    for (size_t i = 0; i < kFacts.size(); ++i)
        if ((facts & fact_bit(i)) && kFacts[i].digest)
            set |= digest_bit(*kFacts[i].digest);
    return set;
}

bool fact_value_fits(const ChecksumFact &fact, const std::string &value)
{
    if (fact.hexDigits == 0) {
        uint64_t v;
        // For an unsigned type from_chars takes no sign or blanks and reports overflow. Comparing
        // p with the end refuses "12x", where reading stops after "12".
        const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        return !value.empty() && ec == std::errc() && p == value.data() + value.size();
    }
    return value.size() == fact.hexDigits && all_hex(value);
}

bool all_hex(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string fact_differences(const Sums &got, const Sums &listed, FactSet facts)
{
    std::string out;
    for (size_t row = 0; row < kFacts.size(); ++row) {
        if (!(facts & fact_bit(row)))
            continue;
        const ChecksumFact &f = kFacts[row];
        const std::string g = f.show(got), w = f.show(listed);
        // Comparing the shown text works as both sides are written the same way. The result is
        // empty when all the facts asked for agree.
        if (g == w)
            continue;
        // A different size says it all.
        if (f.hexDigits == 0)
            return "size " + g + ", listed " + w;
        out += (out.empty() ? "" : "; ") + std::string(f.tag) + " " + g + ", listed " + w;
    }
    return out;
}

} // namespace quarnel
