#include "console/checksum_file/facts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace quarnel {

std::string hex8(uint32_t value)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", value);
    return buf;
}

namespace {

std::string show_size(const Sums &s) { return std::to_string(s.size); }
void store_size(const std::string &v, Sums &s) { std::from_chars(v.data(), v.data() + v.size(), s.size); }

template <uint32_t Sums::*Field>
std::string show_sum(const Sums &s)
{
    return hex8(s.*Field);
}
template <uint32_t Sums::*Field>
void store_sum(const std::string &v, Sums &s)
{
    std::from_chars(v.data(), v.data() + v.size(), s.*Field, 16);
}

template <DigestAlgo Algo>
std::string show_digest(const Sums &s)
{
    return s.digest(Algo);
}
template <DigestAlgo Algo>
void store_digest(const std::string &v, Sums &s)
{
    std::string &d = s.digest(Algo);
    d = v;
    std::transform(d.begin(), d.end(), d.begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
}

template <DigestAlgo Algo>
constexpr ChecksumFact digest_fact(std::string_view tag, unsigned bytes, FactUse use)
{
    return {tag, 2 * bytes, use, Algo, show_digest<Algo>, store_digest<Algo>};
}

// The order of the rows is the order of the lines written for a file.
constexpr std::array kFacts{
    ChecksumFact{"SIZE", 0, FactUse::Seed, std::nullopt, show_size, store_size},
    ChecksumFact{"ADLER32", 8, FactUse::Seed, std::nullopt, show_sum<&Sums::adler32>, store_sum<&Sums::adler32>},
    ChecksumFact{"FLETCHER32", 8, FactUse::Seed, std::nullopt, show_sum<&Sums::fletcher32>,
                 store_sum<&Sums::fletcher32>},
    digest_fact<DigestAlgo::Sha256>("SHA256", 32, FactUse::Written),
    digest_fact<DigestAlgo::Sha512>("SHA512", 64, FactUse::ReadOnly),
    digest_fact<DigestAlgo::Blake2b>("BLAKE2b", 64, FactUse::ReadOnly),
    digest_fact<DigestAlgo::Sha1>("SHA1", 20, FactUse::ReadOnly),
    digest_fact<DigestAlgo::Md5>("MD5", 16, FactUse::ReadOnly),
    digest_fact<DigestAlgo::Crc32>("CRC32", 4, FactUse::ReadOnly),
};
static_assert(kFacts.size() <= 32, "FactSet holds a bit a row");

} // namespace

std::span<const ChecksumFact> checksum_facts() { return kFacts; }

std::optional<size_t> fact_by_tag(std::string_view tag)
{
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].tag == tag)
            return i;
    return std::nullopt;
}

size_t fact_of_digest(DigestAlgo algo)
{
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest == algo)
            return i;
    return kFacts.size();
}

FactSet seed_facts()
{
    FactSet set = 0;
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].use == FactUse::Seed)
            set |= fact_bit(i);
    return set;
}

std::string seed_fact_names()
{
    std::string names;
    std::string last;
    for (const ChecksumFact &f : kFacts)
        if (f.use == FactUse::Seed) {
            if (!last.empty())
                names += (names.empty() ? "" : ", ") + last;
            last = f.tag;
        }
    return names + " and " + last;
}

FactSet size_fact() { return fact_bit(*fact_by_tag("SIZE")); }

FactSet facts_of(const Sums &sums)
{
    FactSet set = seed_facts();
    for (size_t i = 0; i < kFacts.size(); ++i)
        if (kFacts[i].digest && !sums.digest(*kFacts[i].digest).empty())
            set |= fact_bit(i);
    return set;
}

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
        const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        return !value.empty() && ec == std::errc() && p == value.data() + value.size();
    }
    return value.size() == fact.hexDigits &&
           value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

} // namespace quarnel

namespace quarnel {

std::string fact_differences(const Sums &got, const Sums &listed, FactSet facts)
{
    std::string out;
    for (size_t row = 0; row < kFacts.size(); ++row) {
        if (!(facts & fact_bit(row)))
            continue;
        const ChecksumFact &f = kFacts[row];
        const std::string g = f.show(got), w = f.show(listed);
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
