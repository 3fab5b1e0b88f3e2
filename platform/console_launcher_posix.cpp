// POSIX: start the tool from its words, detached in a session of its own, inside a terminal
// emulator when there is a display and one is installed.
#include "platform/console_launcher.h"

#include "paths/byte_paths.h"
#include "paths/file_name_bytes.h"
#include "platform/terminal_command.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarnel {

namespace {

// An argument vector held as bytes, ready for execv without allocating after fork.
class ExecArgs {
public:
    explicit ExecArgs(const QStringList& words)
    {
        for (const QString& word : words)
            storage_.push_back(fileNameToBytes(word).toStdString());
        for (std::string& s : storage_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// The tool must exist and be executable before anything is started; a terminal would otherwise
// open only to say that it is missing.
int checkTool(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EACCES;
    if (::access(path.c_str(), X_OK) != 0)
        return errno;
    return 0;
}

[[noreturn]] void reportAndExit(int pipeFd, int error)
{
    while (::write(pipeFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Runs in the grandchild, between fork and exec: async-signal-safe calls only.
// `folder`, when given, becomes the working folder first.
[[noreturn]] void execDetached(const char* program, char* const* argv, const char* folder,
                               int devNull, int pipeFd)
{
    // Signals the front end ignores or blocks would otherwise stay so in the tool (Ctrl-C).
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);

    if (devNull != STDIN_FILENO)
        ::dup2(devNull, STDIN_FILENO);
#ifdef CLOSE_RANGE_CLOEXEC
    // Descriptors the front end left inheritable must not leak into the tool.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (folder != nullptr && ::chdir(folder) != 0)
        reportAndExit(pipeFd, errno);
    ::execv(program, argv);
    reportAndExit(pipeFd, errno);
}

// Double fork: the intermediate child starts a new session and exits at once, so the tool is
// adopted by init (never our zombie) and outlives the front end. Exec failure comes back through
// a close-on-exec pipe; end of file means the exec succeeded.
int spawnDetached(const std::string& program, const ExecArgs& args, const char* folder = nullptr)
{
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0)
        return errno;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(devNull);
        return error;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            reportAndExit(fds[1], errno);
        if (grandchild == 0)
            execDetached(program.c_str(), args.argv(), folder, devNull, fds[1]);
        ::_exit(0);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(fds[1]);
    ::close(devNull);

    int error = forkError;
    if (child > 0) {
        int reported = 0;
        ssize_t got = 0;
        while ((got = ::read(fds[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
        }
        if (got == sizeof reported)
            error = reported;
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fds[0]);
    return error;
}

constexpr char kWatchFolderPrefix[] = "quarnelbox-terminal-";
// What the terminal and the script in it write into a watch folder.
constexpr const char* kWatchFiles[] = {"started", "ended", "terminal-errors"};

// A fresh folder of this user's, in which the terminal and the script in it report.
QString makeWatchFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + '/' + kWatchFolderPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return fileNameFromBytes(pattern);
}

// When the terminal last reported into the folder (0: not yet).
time_t lastReport(const QByteArray& folder)
{
    time_t last = 0;
    for (const char* marker : {"started", "ended"}) {
        struct stat st {};
        if (::lstat((folder + '/' + marker).constData(), &st) == 0)
            last = std::max(last, st.st_mtime);
    }
    return last;
}

}  // namespace

void removeStaleWatchFolders(std::chrono::seconds age)
{
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const time_t before = ::time(nullptr) - time_t(age.count());
    const QStringList names = QDir(QDir::tempPath())
                                  .entryList({QString::fromLatin1(kWatchFolderPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QByteArray folder = temp + '/' + fileNameToBytes(name);
        struct stat st {};
        // Only real folders of this user's: a link, or anyone else's folder, is left alone.
        if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        const time_t reported = lastReport(folder);
        if (reported == 0 || reported > before)
            continue;
        // Only what a terminal writes there: a folder holding anything else stays.
        for (const char* file : kWatchFiles)
            ::unlink((folder + '/' + file).constData());
        ::rmdir(folder.constData());
    }
}

ConsoleStart startInOwnConsole(const CommandLine& command, const QString& programFolder)
{
    if (command.words.isEmpty() || command.words.first().isEmpty())
        return {EINVAL};

    // The tool belongs to this program: a console/ folder in the current folder may be anyone's.
    const QByteArray toolWord = fileNameToBytes(command.words.first());
    if (!toolWord.startsWith('/') && programFolder.isEmpty())
        return {ENOENT};
    const QByteArray toolPath =
        toolWord.startsWith('/') ? toolWord : fileNameToBytes(programFolder) + '/' + toolWord;
    if (const int error = checkTool(toolPath.toStdString()))
        return {error};

    if (!displayAvailable())  // no window to show it in: the tool runs all the same
        return {spawnDetached(toolPath.toStdString(), ExecArgs(command.words))};  // argv[0]: the word
    const bool wayland = waylandSession();
    const std::optional<Terminal> terminal = findTerminal(qEnvironmentVariable("PATH"), wayland);
    if (!terminal)
        return {0, noTerminalMessage(command.words.first(), terminalSearchOrder(wayland))};
    const QString watchFolder = makeWatchFolder();
    if (watchFolder.isEmpty())
        return {errno};
    // A terminal starts its command in a folder of its own choosing, so the script changes into
    // ours. The terminal itself starts in the root: the current folder may have been removed, and
    // its shell would complain about that before the script could say so in its own words.
    QStringList toolWords = command.words;
    toolWords.first() = fileNameFromBytes(toolPath);
    const QStringList argv = watchedTerminalArgv(
        watchFolder,
        terminalArgv(*terminal, keepOpenArgv(watchFolder + QStringLiteral("/started"), currentFolder(),
                                             toolWindow(command, terminal->kind), toolWords)));
    ConsoleStart start{spawnDetached("/bin/sh", ExecArgs(argv), "/"), {}, terminal->program, watchFolder};
    if (start.error != 0) {
        QDir(watchFolder).removeRecursively();
        start.watchFolder.clear();
    }
    return start;
}

}  // namespace quarnel
