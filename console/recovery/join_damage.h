// The join of a split's set with its recovery set beside it (BASE.par2, ours or made by another
// PAR2 tool over the chunks): missing and damaged chunks are found by the set's slice checksums,
// their data rebuilt from the recovery slices there, and the joined file written from the whole
// slices and the rebuilt ones, then read back against the checksum file when there is one. No
// chunk is changed on disk.
#pragma once

#include <optional>
#include <string>

namespace quarnel::par2 {

// Is there a recovery set for the chunks of `base` (BASE.par2)?
bool has_recovery_set(const std::string &base);

// Joins the chunks of `base` into `output` through damage and returns the exit status; nothing
// (a note said why) when the recovery set cannot be used, so that the join goes on without it.
// outputIsMember: the join's own test of whether the output would be taken for a member of the set.
std::optional<int> join_through_damage(const std::string &base, const std::string &output, bool outputIsMember);

} // namespace quarnel::par2
