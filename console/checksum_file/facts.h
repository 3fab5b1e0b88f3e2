// The facts a checksum file gives about a file, one row each: its tag, the width of its value,
// who writes it, and how the value is taken from the sums and put back. Writing, reading,
// checking and comparing all go through this table. The three sums are rows in facts.cpp (each
// a field of Sums that its kernel computes); every digest of console/digests/digest.h is a row of
// its own, taken from there, so a new digest is a row of kDigests alone.
#pragma once

#include "console/sums/sums.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarnel {

enum class FactUse {
    Sum,     // every file the tools list has it; given all together or not at all
    Written, // the tools write it whenever they computed it
    ReadOnly // read from others' files, never written by the tools
};

struct ChecksumFact {
    std::string_view tag;   // as in "TAG (name) = value"
    unsigned hexDigits;     // the value's exact width in lower- or upper-case hex; 0: decimal
    FactUse use;
    std::optional<size_t> digest; // for a digest: its position in kDigests
    std::string (*show)(const Sums &);            // the value as written; "" when not there
    void (*store)(const std::string &, Sums &);   // a value already checked for its form
};

std::span<const ChecksumFact> checksum_facts();

// A set of facts, one bit for each row of checksum_facts().
using FactSet = uint32_t;
constexpr FactSet fact_bit(size_t row) { return FactSet(1) << row; }

// The row with this tag (exactly as written, or one of the other tags a digest is written with),
// or nothing.
std::optional<size_t> fact_by_tag(std::string_view tag);
// The row of a digest.
size_t fact_of_digest(size_t slot);
// The three sums (SIZE, ADLER32, FLETCHER32), and their names for messages.
FactSet sum_facts();
std::string sum_fact_names();
// The facts that the sums hold: the three sums, and each digest computed.
FactSet facts_of(const Sums &sums);
// The rows of these digests.
FactSet facts_of_digests(DigestSet digests);
// The digests that would be needed to check these facts.
DigestSet digests_needed(FactSet facts);
// The size fact's row bit, for the callers that need a size.
FactSet size_fact();

// Is `value` of the row's form (decimal digits, or exactly its width in hex)?
bool fact_value_fits(const ChecksumFact &fact, const std::string &value);
// Is `word` one of the blank-separated `words`?
bool has_word(std::string_view words, std::string_view word);
// Hex digits, of either case, and at least one.
bool all_hex(std::string_view s);

// "0a1b2c3d"
std::string hex8(uint32_t value);

// What differs between the facts computed and those listed, over the listed facts: "size 5,
// listed 6" or "ADLER32 0a1b2c3d, listed ...; SHA256 ..., listed ..."; "" when nothing does.
std::string fact_differences(const Sums &got, const Sums &listed, FactSet facts);

} // namespace quarnel
