// Which numbered chunks of a split's set are on disk, by the one rule that the join, the split
// and --check share: a set is BASE.001 on, and a chunk missing with a later one present a few
// numbers on is a gap in the set, not the end of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

// How many numbers in a row may be missing before a later chunk no longer counts as part of the
// set.
constexpr uint64_t kGapLookahead = 10;

// The numbers of the chunks of `base` past `last` that a join of the set BASE.001 to BASE.last
// would see: each one that exists with at most kGapLookahead numbers missing between it and the
// one before (or `last`), in order. A join refuses the set when there are any; a split removes them with the set
// it replaces; --check reports them.
std::vector<uint64_t> chunks_after(const std::string &base, uint64_t last);

} // namespace quarnel
