// Starts a console tool in a console window of its own, detached from the front end.
#pragma once

#include "operations/command_composition.h"

#include <QString>

#include <chrono>

namespace quarnel {

// How a start went. Nothing was started when `error` or `problem` is set.
struct ConsoleStart {
    int error = 0;        // the system's error number (on POSIX an errno value: ENOENT when the
                          // tool file is missing)
    QString problem;      // why nothing was started, in words, when no call failed (no terminal)
    QString terminal;     // the terminal started for the tool, if one was
    QString watchFolder;  // where that terminal reports how it fares (readTerminalOutcome)
};

// Starts the command and returns at once. The tool file, the command's first word, is taken
// relative to `programFolder` (the front end's own folder, see program_folder.h), never to the
// current folder; the tool still runs in the current folder with the front end's environment.
// POSIX starts command.words directly (no shell parses them), inside a terminal emulator when
// there is a display (none found: nothing starts), without one when there is no display; Windows
// starts command.text with a console of its own.
ConsoleStart startInOwnConsole(const CommandLine& command, const QString& programFolder);

// Removes the watch folders of this user's that a front end killed meanwhile left in the
// temporary folder: those whose terminal reported (started the tool, or ended) longer than
// `age` ago, which no running front end still reads. Nothing to do on Windows.
void removeStaleWatchFolders(std::chrono::seconds age = std::chrono::minutes(10));

}  // namespace quarnel
