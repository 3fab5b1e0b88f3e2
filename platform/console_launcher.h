// Starts a console tool in a console window of its own, detached from the front end.
#pragma once

#include "operations/command_composition.h"

namespace quarnel {

// Starts the command and returns at once: 0 when the tool process exists, else the system's
// error number (on POSIX an errno value; ENOENT when the tool file is missing). POSIX starts
// command.words directly (no shell parses them); Windows starts command.text.
int startInOwnConsole(const CommandLine& command);

}  // namespace quarnel
