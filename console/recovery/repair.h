// pieceout --repair FILE.par2, the join through damage and sumtally --check FILE.par2: the tools'
// work with a recovery set, on top of the reader, the scan and the rebuild.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::par2 {

// Rebuilds the damaged and missing files that the set of setFile lists, in its folder; each
// rebuilt file is put in place whole, a damaged one kept aside first as NAME.damaged (or
// NAME.damaged.2, ...: a taken name is never replaced). Returns kExitOk when every file is whole
// after; refuses with nothing changed when the recovery slices do not suffice.
int repair_set(const std::string &setFile);

// The name a damaged file is kept under, beside it: the first of NAME.damaged, NAME.damaged.2,
// ... that `taken` says is free.
std::string kept_aside_name(const std::string &path, bool (*taken)(const std::string &));

// "2 more recovery slices are needed (5 lost, 3 found)".
std::string shortfall(uint32_t lost, uint32_t found);

// sumtally --check FILE.par2: a line a listed file, then whether the set can be repaired; the
// exit status as for every checksum file.
int check_recovery_set(const std::string &setFile);

// Is `path` a file of a recovery set (a name ending in .par2)?
bool is_recovery_file(const std::string &path);

} // namespace quarnel::par2
