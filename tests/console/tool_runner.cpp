#include "tool_runner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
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
    std::vector<QByteArray> envStore;
    std::vector<char *> envp;
    std::vector<QByteArray> steps; // workDir in pieces below PATH_MAX, "/" first when absolute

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
        // The environment as it will be, with the changes asked for.
        for (char **e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('=') + 1);
            bool replaced = false;
            for (const QByteArray &change : o.environment)
                replaced = replaced || change.startsWith(name);
            if (!replaced)
                envStore.push_back(entry);
        }
        for (const QByteArray &change : o.environment)
            envStore.push_back(change);
        for (QByteArray &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (workDir.startsWith('/'))
            steps.push_back("/");
        for (const QByteArray &part : workDir.split('/'))
            if (!part.isEmpty())
                steps.push_back(part);
    }

    [[noreturn]] void exec() const
    {
        for (const QByteArray &step : steps)
            if (::chdir(step.constData()) != 0)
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
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
};

enum class Reaped { Yes, Running, Gone };

// Waits for a change of the tool's state as wait4 with these options does.
Reaped reap(pid_t pid, int options, int &status, size_t &peakMemory)
{
    struct rusage usage {};
    pid_t done;
    while ((done = wait4(pid, &status, options, &usage)) < 0 && errno == EINTR) {
    }
    if (done < 0)
        return Reaped::Gone;
    if (done != pid)
        return Reaped::Running;
    peakMemory = size_t(usage.ru_maxrss) * 1024;
    return Reaped::Yes;
}

void fill_status(int status, ToolRun &r)
{
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
}

void wait_for_end(pid_t pid, int timeLimit, ToolRun &r)
{
    // A tool that hangs (a FIFO it waits on, ...) is killed; the caller sees the signal.
    int status = 0;
    for (int waited = 0; reap(pid, WNOHANG, status, r.peakMemory) == Reaped::Running; ++waited) {
        if (waited == timeLimit * 1000) {
            kill(pid, SIGKILL);
            reap(pid, 0, status, r.peakMemory);
            break;
        }
        usleep(1000);
    }
    fill_status(status, r);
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
    wait_for_end(pid, o.timeLimit, r);
    close(master);
    return r;
}

} // namespace

StartedTool::StartedTool(const QString &program, const QStringList &args, const RunOptions &o)
    : timeLimit_(o.timeLimit)
{
    out_.open();
    err_.open();
    const ChildPlan plan(program, args, o);
    const int outFd = out_.handle(), errFd = err_.handle();
    pid_ = fork();
    if (pid_ == 0) {
        const int devnull = ::open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (o.closedStdout)
            close(1);
        plan.exec();
    }
}

StartedTool::~StartedTool()
{
    if (ended_ || pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    reap(pid_, 0, status_, peakMemory_);
}

bool StartedTool::reached_pause_point() const
{
    // Stopped: state T in /proc.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QFile file(QString("/proc/%1/stat").arg(pid_));
        const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qsizetype end = stat.lastIndexOf(')');
        if (end > 0 && stat.mid(end + 2, 1) == "T")
            return true;
        if (end <= 0 && !file.exists())
            return false; // ended
        QThread::usleep(1000);
    }
    return false;
}

void StartedTool::resume() { kill(pid_, SIGCONT); }

ToolRun StartedTool::finish()
{
    ToolRun r;
    if (ended_) {
        fill_status(status_, r);
        r.peakMemory = peakMemory_;
    } else {
        wait_for_end(pid_, timeLimit_, r);
    }
    ended_ = true;
    out_.seek(0);
    err_.seek(0);
    r.out = out_.readAll();
    r.err = err_.readAll();
    return r;
}

ToolRun run_tool(const QString &program, const QStringList &args, const RunOptions &options)
{
    if (options.terminal)
        return run_on_terminal(program, args, options);
    return StartedTool(program, args, options).finish();
}
