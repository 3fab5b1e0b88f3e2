// The tools' console: the command line's words, the streams, and the [y/N] answer.
// console_io_posix.cpp and console_io_win.cpp hold the two systems' ways.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// The words after the program's name, in UTF-8 (on Windows taken from the wide command line,
// so that names outside the ANSI code page arrive whole).
std::vector<std::string> command_line_words(int argc, char **argv);

// Sets the standard streams up once, before anything is printed (on Windows: UTF-8 output on a
// console, text mode so that lines end in CR LF, and escape sequences for the progress line).
void prepare_console_streams();

// Is stdin a terminal or console to ask on?
bool stdin_is_terminal();
// Does stderr show the one-line progress display (a terminal that takes "\r\033[K")?
bool stderr_shows_progress();

// One line typed on the console, without its line end; nothing at the end of input. An interrupt
// while waiting throws ToolError{kExitInterrupted}.
std::optional<std::string> read_answer_line();

// At the end of a run. A console window that Windows opened for this tool alone, as the front end
// starts it, would close as the tool ends and take the report along: it stays until Enter, with
// one line saying how the tool ended. In a shell's console, a terminal or without a console
// nothing happens (on POSIX the front end's terminal script does the same).
void hold_own_console(const char *name, int status);

#ifdef _WIN32
// For the console's control thread after an interrupt: ends a wait in read_answer_line(), which
// a Ctrl-C does not always end by itself.
void wake_answer_reader();
#endif

} // namespace quarnel
