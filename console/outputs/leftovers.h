// Temporary files that outlive a killed run. Every name a run gives a temporary file (an output
// not yet in place, an old file moved aside until the new set is complete) is
// ".qbx-RRRRRRRR-XXXXXXXX.part", RRRRRRRR the run's tag in that folder; while it has such names
// in a folder, the run holds ".qbx-RRRRRRRR.run" there locked, a file that holds the name of the
// run's first output (a split's BASE.001). The lock ends with the run, also with a killed one: a
// later run whose first output has that name removes the files of runs that are gone, and only
// those (a run still at work keeps its lock, and files of other names are left alone).
#pragma once

#include <cstddef>
#include <string>

namespace quarnel {

// The name of this run's first output (a file name), which its lock files carry. The first call
// counts.
void set_run_label(const std::string &label);

// A fresh temporary name in the folder of `beside` for this run; the run's lock in that folder is
// taken first.
std::string run_temp_name_beside(const std::string &beside);

// In `folder` ("" for the current one): removes the temporary files and the lock of every run
// that is gone and whose first output was named `label`. Returns how many files went.
size_t remove_leftovers(const std::string &folder, const std::string &label);

// Once the run has no temporary names left (its outputs are in place or removed, and at its
// end): gives up its locks and removes their files.
void release_run_locks();

} // namespace quarnel
