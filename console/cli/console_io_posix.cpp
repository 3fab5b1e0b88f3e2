#include "console/cli/console_io.h"

#include "console/cli/interrupt.h"

#include <cerrno>

#include <unistd.h>

namespace quarnel {

std::vector<std::string> command_line_words(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepare_console_streams() {}

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool stderr_shows_progress() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<std::string> read_answer_line()
{
    std::string answer;
    for (;;) {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            check_interrupted();
            continue;
        }
        if (n <= 0)
            return answer.empty() ? std::nullopt : std::optional(answer);
        if (c == '\n')
            return answer;
        answer += c;
    }
}

void hold_own_console(const char *, int) {}

} // namespace quarnel
