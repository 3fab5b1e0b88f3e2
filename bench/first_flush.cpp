// Times a Qt program from its start to the first flush of its window, for bench/run's start-up rows:
//
//   first_flush PROGRAM [ARGUMENT...]
//
// Prints the microseconds from just before the program is started to the moment its log says
// "Flushing top level" (Qt's qt.widgets.painting rule, set here with the offscreen platform), then
// kills the program. Exit 1 when no such line comes within 10 seconds.
//
// The log is read in blocks: a shell `read` loop takes a pipe one byte at a time, and the 20 KB a
// window with many widgets logs before its first flush cost the reader tens of milliseconds, which
// it added to the bigger windows' times.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern char** environ;

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_flush PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.widgets.painting=true", 1);
    int log[2];
    if (pipe(log) != 0) {
        std::perror("first_flush: pipe");
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, log[0]);
    posix_spawn_file_actions_addclose(&actions, log[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::perror("first_flush: cannot start the program");
        return 1;
    }
    close(log[1]);

    constexpr std::string_view marker = "Flushing top level";
    std::string seen; // the end of what was read, in case the marker spans two blocks
    bool shown = false;
    char block[65536];
    const auto deadline = start + std::chrono::seconds(10);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{log[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t n = read(log[0], block, sizeof block);
        if (n <= 0)
            break; // the program ended without showing a window
        seen.append(block, static_cast<size_t>(n));
        shown = seen.find(marker) != std::string::npos;
        if (seen.size() > marker.size())
            seen.erase(0, seen.size() - marker.size());
    }
    const auto end = std::chrono::steady_clock::now();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "first_flush: no window shown by %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()));
    return 0;
}
