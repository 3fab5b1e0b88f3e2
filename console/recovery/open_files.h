// How many files this process may hold open: a join or repair holds every file of a set open
// (up to 32,768 chunks) from the scan to the end, so that a file replaced meanwhile is seen.
// open_files_posix.cpp raises the soft limit to the hard one; on Windows there is none to speak of.
#pragma once

#include <cstdint>

namespace quarnel::par2 {

// The number of files that may be open at once, after raising the limit as far as allowed.
uint64_t raise_open_file_limit();

} // namespace quarnel::par2
