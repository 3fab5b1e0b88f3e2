// Runs a console tool as a real process: argv words without a shell, stdin from /dev/null or a
// pseudo-terminal, optionally under a file size limit.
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
};

struct RunOptions {
    QString workDir;            // empty: the test's own
    off_t fileSizeLimit = 0;    // RLIMIT_FSIZE in bytes, 0 = none (SIGXFSZ ignored: EFBIG)
    bool terminal = false;      // stdin, stdout and stderr on a pseudo-terminal
    QByteArray answer;          // typed once the tool asks "[y/N]"
};

ToolRun run_tool(const QString &program, const QStringList &args, const RunOptions &options = {});
