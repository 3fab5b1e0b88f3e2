// Where the running program's own executable file lives: the console tools are taken from there,
// whatever the current folder holds.
#pragma once

#include <QString>

namespace quarnel {

// The folder of the executable, links resolved: on POSIX its exact bytes (see file_name_bytes.h),
// on Windows as Windows writes it; empty when the system cannot tell. One source per system.
QString ownProgramFolder();

}  // namespace quarnel
