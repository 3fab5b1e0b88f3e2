/*
 * Console input and output for POSIX, on stdio for printing and on bare descriptors for the
 * terminal and the answer. Text is passed through as bytes, and preparing the streams or holding
 * the window needs no work here. A question goes out through print_question(), and
 * read_answer_line() then waits for the reply.
 */
#include "console/cli/console_io.h"

#include "console/cli/interrupt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quarnel {

std::vector<std::string> command_line_words(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepare_console_streams() {}

void print_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void print_err(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void print_question(std::string_view text)
{
    print_err(text);
    if (::isatty(STDERR_FILENO) == 1)
        return;
    // O_NOCTTY keeps the opened terminal from becoming the controlling one.
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return; // no terminal: the answer cannot come from one either (stdin is checked first)
    // A write may take only part of the text, so the loop resumes at `done`; an interrupted write
    // is retried.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(tty, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(tty);
}

// The flush brings out errors in bytes still buffered; ferror() remembers earlier ones.
bool standard_output_ok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

ProgressStyle stderr_progress_style()
{
    if (::isatty(STDERR_FILENO) != 1)
        return ProgressStyle::None;
    const char *term = std::getenv("TERM");
    // An unset or empty TERM counts as a terminal without escape sequences.
    return term && *term && std::strcmp(term, "dumb") != 0 ? ProgressStyle::Ansi : ProgressStyle::Plain;
}

std::optional<std::string> read_answer_line()
{
    std::string answer;
    for (;;) {
        char c;
        // One byte at a time, so nothing after the line end is taken from stdin.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            // Throws if an interrupt was raised; after another signal the read goes on with the
            // answer so far.
            check_interrupted();
            continue;
        }
        // A last line without "\n" still counts as an answer. A bare Enter gives an empty string,
        // not nothing.
        if (n <= 0)
            return answer.empty() ? std::nullopt : std::optional(answer);
        if (c == '\n')
            return answer;
        answer += c;
    }
}

void hold_own_console(const char *, int) {}

} // namespace quarnel
