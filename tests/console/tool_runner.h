// Runs a console tool as a real process: argv words without a shell, stdin from /dev/null or a
// pseudo-terminal, optionally under a file size or memory limit. A run is killed after 60 s.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

struct ToolRun {
    int exitCode = -1;  // -1 when killed by a signal
    int signal = 0;
    QByteArray out;
    QByteArray err;     // with a terminal: everything the tool wrote to it
    size_t peakMemory = 0;  // the most memory the tool held at once (resident), in bytes
};

struct RunOptions {
    QString workDir;            // empty: the test's own
    off_t fileSizeLimit = 0;    // RLIMIT_FSIZE in bytes, 0 = none (SIGXFSZ as by default: fatal)
    bool terminal = false;      // stdin, stdout and stderr on a pseudo-terminal
    QByteArray answer;          // typed once the tool asks "[y/N]"
    bool closedStdout = false;  // started with stdout closed
    int umask = -1;             // the child's umask, -1 = the test's own
    size_t memoryLimit = 0;     // RLIMIT_AS in bytes, 0 = none (not set under AddressSanitizer)
};

ToolRun run_tool(const QString &program, const QStringList &args, const RunOptions &options = {});
