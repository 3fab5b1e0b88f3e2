// The tools' console: the command line's words, the streams, and the [y/N] answer.
// console_io_posix.cpp and console_io_win.cpp hold the two systems' ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// The words after the program's name, in UTF-8 (on Windows taken from the wide command line,
// so that names outside the ANSI code page arrive whole).
std::vector<std::string> command_line_words(int argc, char **argv);

// Sets the standard streams up once, before anything is printed (on Windows: text mode so that
// lines end in CR LF, and escape sequences for the progress line).
void prepare_console_streams();

// Everything the tools print goes through these: UTF-8 text whose lines end in "\n". On a Windows
// console it is written as UTF-16 text, so that every name shows as it is whatever the console's
// code page; redirected, and on POSIX, it is written as bytes.
void print_out(std::string_view text);
void print_err(std::string_view text);
// A question to the person at the console: on stderr, and also on the terminal itself
// (/dev/tty, or the console on Windows) when stderr goes elsewhere, as rm -i does, so that a
// redirected stderr does not leave the tool waiting for an answer to a question nobody sees.
void print_question(std::string_view text);
// Flushes standard output; false when anything printed to it was lost (closed or broken).
bool standard_output_ok();

// Is stdin a terminal or console to ask on?
bool stdin_is_terminal();
// Does standard output go to a terminal or console (not a file or a pipe)?
bool stdout_is_terminal();
// How stderr shows the one-line progress display: not at all (not a terminal), by overwriting the
// line with blanks (a terminal without escape sequences, TERM=dumb), or with "\r\033[K".
enum class ProgressStyle { None, Plain, Ansi };
ProgressStyle stderr_progress_style();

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
