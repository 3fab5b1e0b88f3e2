// Entries of a checksum file as the tests list them: a name and a size (the sums do not matter).
#pragma once

#include "console/checksum_file/checksum_file.h"

#include <QMetaType>

#include <cstdint>
#include <vector>

Q_DECLARE_METATYPE(std::vector<quarnel::ChecksumEntry>)

inline quarnel::ChecksumEntry entry(const char *name, uint64_t size) { return {name, {size, 1, 0}}; }
