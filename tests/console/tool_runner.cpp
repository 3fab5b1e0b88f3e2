#include "tool_runner.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything the child needs is built before fork: between fork and exec only async-signal-safe
// calls are allowed, since the test process has other threads (the QtTest watchdog).
struct ChildPlan {
    QByteArray workDir;
    off_t fileSizeLimit = 0;
    int umask = -1;
    size_t memoryLimit = 0;
    std::vector<QByteArray> store;
    std::vector<char *> argv;

    ChildPlan(const QString &program, const QStringList &args, const RunOptions &o)
        : workDir(QFile::encodeName(o.workDir)), fileSizeLimit(o.fileSizeLimit), umask(o.umask),
          memoryLimit(o.memoryLimit)
    {
        store.push_back(QFile::encodeName(program));
        for (const QString &a : args)
            store.push_back(a.toUtf8());
        for (QByteArray &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }

    [[noreturn]] void exec() const
    {
        if (!workDir.isEmpty() && ::chdir(workDir.constData()) != 0)
            _exit(127);
        if (fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_DFL); // as a shell leaves it: the tool must cope itself
            struct rlimit rl {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer reserves terabytes of address space at start: there the caller checks
        // the peak memory the tool used instead.
        if (memoryLimit > 0) {
            struct rlimit rl {rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_AS, &rl);
        }
#endif
        if (umask >= 0)
            ::umask(mode_t(umask));
        execv(argv[0], argv.data());
        _exit(127);
    }
};

void finish(pid_t pid, ToolRun &r)
{
    // A tool that hangs (a FIFO it waits on, ...) is killed; the caller sees the signal.
    int status = 0;
    struct rusage usage {};
    for (int waited = 0;; ++waited) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (waited == 60000) {
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(1000);
    }
    r.peakMemory = size_t(usage.ru_maxrss) * 1024;
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
}

ToolRun run_piped(const QString &program, const QStringList &args, const RunOptions &o)
{
    QTemporaryFile outFile, errFile;
    outFile.open();
    errFile.open();
    const ChildPlan plan(program, args, o);
    const int outFd = outFile.handle(), errFd = errFile.handle();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (o.closedStdout)
            close(1);
        plan.exec();
    }
    ToolRun r;
    finish(pid, r);
    outFile.seek(0);
    errFile.seek(0);
    r.out = outFile.readAll();
    r.err = errFile.readAll();
    return r;
}

ToolRun run_on_terminal(const QString &program, const QStringList &args, const RunOptions &o)
{
    int master = -1;
    const ChildPlan plan(program, args, o);
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0)
        plan.exec();
    ToolRun r;
    bool answered = o.answer.isEmpty();
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            kill(pid, SIGKILL); // the tool hangs; the caller sees the signal
            break;
        }
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break; // EIO once the tool has exited and closed the terminal
        r.err.append(buf, n);
        if (!answered && r.err.contains("[y/N]")) {
            const QByteArray line = o.answer + "\n";
            (void)!write(master, line.constData(), size_t(line.size()));
            answered = true;
        }
    }
    finish(pid, r);
    close(master);
    return r;
}

} // namespace

ToolRun run_tool(const QString &program, const QStringList &args, const RunOptions &options)
{
    return options.terminal ? run_on_terminal(program, args, options)
                            : run_piped(program, args, options);
}
