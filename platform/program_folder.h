// Where the running program's own executable file lives: the console tools are taken from there,
// whatever the current folder holds.
#pragma once

#include <QByteArray>

namespace quarnel {

// The folder of the executable (links resolved), as the exact bytes of its path; empty when the
// system cannot tell.
QByteArray ownProgramFolder();

}  // namespace quarnel
