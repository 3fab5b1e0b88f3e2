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
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void exec_child(const QString &program, const QStringList &args, const RunOptions &o)
{
    if (!o.workDir.isEmpty() && ::chdir(QFile::encodeName(o.workDir).constData()) != 0)
        _exit(127);
    if (o.fileSizeLimit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {rlim_t(o.fileSizeLimit), rlim_t(o.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &rl);
    }
    std::vector<QByteArray> store;
    store.push_back(QFile::encodeName(program));
    for (const QString &a : args)
        store.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void finish(pid_t pid, ToolRun &r)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outFile.handle(), 1);
        dup2(errFile.handle(), 2);
        exec_child(program, args, o);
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
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0)
        exec_child(program, args, o);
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
