// Starts a console tool in a console window of its own, detached from the front end.
#pragma once

#include "operations/command_composition.h"

#include <QString>

namespace quarnel {

// Starts the command and returns at once: 0 when the tool process exists, else the system's
// error number (on POSIX an errno value; ENOENT when the tool file is missing). The tool file,
// the command's first word, is taken relative to `programFolder` (the front end's own folder,
// see program_folder.h), never to the current folder; the tool still runs in the current folder
// with the front end's environment. POSIX starts command.words directly (no shell parses them);
// Windows starts command.text.
int startInOwnConsole(const CommandLine& command, const QString& programFolder);

}  // namespace quarnel
