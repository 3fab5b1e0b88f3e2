// Runs a console tool as a real process: argv words without a shell, stdin from /dev/null or a
// pseudo-terminal, optionally under a file size or memory limit. A run is killed past its time
// limit. A tool can also be started in the background, waited for at a pause point and continued.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <sys/types.h>

struct ToolRun {
    int exitCode = -1;  // -1 when killed by a signal
    int signal = 0;
    QByteArray out;
    QByteArray err;     // with a terminal: everything the tool wrote to it
    size_t peakMemory = 0;  // the most memory the tool held at once (resident), in bytes
};

struct RunOptions {
    QString workDir;            // empty: the test's own; may be longer than PATH_MAX
    off_t fileSizeLimit = 0;    // RLIMIT_FSIZE in bytes, 0 = none (SIGXFSZ as by default: fatal)
    bool terminal = false;      // stdin, stdout and stderr on a pseudo-terminal
    QByteArray answer;          // typed once the tool asks "[y/N]"
    bool closedStdout = false;  // started with stdout closed
    int umask = -1;             // the child's umask, -1 = the test's own
    size_t memoryLimit = 0;     // RLIMIT_AS in bytes, 0 = none (not set under AddressSanitizer)
    int timeLimit = 60;         // seconds until the tool is killed
    QByteArrayList environment; // "NAME=value" set for the tool (over the test's own)
};

ToolRun run_tool(const QString &program, const QStringList &args, const RunOptions &options = {});

// The options of a run in `dir`, stopped at a pause point when one is named.
inline RunOptions in_dir(const QString &dir, const QByteArray &pausePoint = {})
{
    RunOptions o;
    o.workDir = dir;
    if (!pausePoint.isEmpty())
        o.environment = {"QUARNEL_TEST_PAUSE=" + pausePoint};
    return o;
}

// A run in `dir` that replaces files after a yes typed on its terminal.
inline RunOptions answering_yes(const QString &dir, const QByteArray &pausePoint = {}, int timeLimit = 60)
{
    RunOptions o = in_dir(dir, pausePoint);
    o.terminal = true;
    o.answer = "y";
    o.timeLimit = timeLimit;
    return o;
}

// A tool running in the background, stdin on /dev/null, its stdout and stderr collected.
class StartedTool {
public:
    StartedTool(const QString &program, const QStringList &args, const RunOptions &options = {});
    ~StartedTool(); // kills a tool that still runs
    StartedTool(const StartedTool &) = delete;
    StartedTool &operator=(const StartedTool &) = delete;

    pid_t pid() const { return pid_; }
    // Waits (up to 30 s) for the tool to stop itself at the pause point its QUARNEL_TEST_PAUSE
    // names; false when it did not.
    bool reached_pause_point() const;
    // Lets a stopped tool go on; signals sent meanwhile arrive now.
    void resume();
    // Waits for the end (killing the tool past the time limit) and returns what it did.
    ToolRun finish();

private:
    QTemporaryFile out_, err_;
    pid_t pid_ = -1;
    int timeLimit_ = 60;
    bool ended_ = false; // reaped already
    int status_ = 0;
    size_t peakMemory_ = 0;
};
