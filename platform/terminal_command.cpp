#include "platform/terminal_command.h"

#include "operations/path_parts.h"
#include "operations/platform_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quarnel {

namespace {

// Searched in this order after x-terminal-emulator.
const char* const searchOrder[] = {
    "xterm",      "konsole", "gnome-terminal", "kgx",   "ptyxis", "xfce4-terminal", "mate-terminal",
    "terminator", "urxvt",   "rxvt",           "alacritty", "kitty", "foot",
};
// In a Wayland session: these first, then the rest of searchOrder.
const char* const waylandOrder[] = {
    "foot", "kgx", "gnome-terminal", "ptyxis", "konsole", "alacritty", "kitty", "xfce4-terminal",
    "mate-terminal", "terminator",
};

const char alternativeName[] = "x-terminal-emulator";

// cd's own complaint is dropped: the line after it says the same in this program's words. The
// marker is made with printf, not ":": a failed redirection of a special builtin ends the shell.
// The window title is set first (OSC 0, which every terminal listed takes), so the terminal's own
// ("sh", or a folder's path) never shows for long.
const char keepOpenScript[] =
    "started=$1; dir=$2; name=$3; title=$4; shift 4\n"
    "printf '\\033]0;%s\\007' \"$title\"\n"
    "printf '' 2>/dev/null > \"$started\"\n"
    "if [ -n \"$dir\" ] && cd -- \"$dir\" 2>/dev/null; then\n"
    "  \"$@\"\n"
    "  printf '\\n%s ended with exit status %d. ' \"$name\" \"$?\"\n"
    "else\n"
    "  printf '\\n%s was not started: cannot enter the working folder %s. ' \"$name\" \"${dir:-(unknown)}\"\n"
    "fi\n"
    "printf 'Press Enter to close this window. '\n"
    "read -r _\n";

// Builtins only: PATH is the user's. The status is one short write; a reader that finds the file
// still empty looks again. A folder removed meanwhile (the front end stopped watching) is no error.
const char watchScript[] =
    "folder=$1; shift\n"
    "\"$@\" < /dev/null > /dev/null 2> \"$folder/terminal-errors\"\n"
    "echo \"$?\" 2>/dev/null > \"$folder/ended\"\n";

// No error output read past this: a message box needs only its start.
constexpr qint64 kErrorsShown = 2000;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kErrorsShown) : QByteArray();
}

QString findIn(const QString& name, const QStringList& paths)
{
    return paths.isEmpty() ? QString() : QStandardPaths::findExecutable(name, paths);
}

// x-terminal-emulator is an alternatives link; its target tells the argument style. Debian's
// "<name>.wrapper" scripts translate xterm-style options imperfectly, so the real program
// beside the wrapper is used instead.
std::optional<Terminal> resolveAlternative(const QString& link)
{
    const QFileInfo target(QFileInfo(link).canonicalFilePath());
    if (!target.exists())
        return std::nullopt;
    QString program = target.filePath();
    QString name = target.fileName();
    if (name.endsWith(QLatin1String(".wrapper"))) {
        name.chop(int(qstrlen(".wrapper")));
        program = findIn(name, {target.path()});
        if (program.isEmpty())
            return std::nullopt;
    }
    const std::optional<TerminalKind> kind = terminalKindFor(name);
    if (!kind)
        return std::nullopt;
    return Terminal{program, *kind};
}

}  // namespace

std::optional<TerminalKind> terminalKindFor(const QString& fileName)
{
    static const QList<std::pair<QString, TerminalKind>> kinds{
        {QStringLiteral("xterm"), TerminalKind::Xterm},
        {QStringLiteral("uxterm"), TerminalKind::Xterm},
        {QStringLiteral("lxterm"), TerminalKind::Xterm},
        {QStringLiteral("koi8rxterm"), TerminalKind::Xterm},
        {QStringLiteral("urxvt"), TerminalKind::Rxvt},
        {QStringLiteral("rxvt-unicode"), TerminalKind::Rxvt},
        {QStringLiteral("rxvt"), TerminalKind::Rxvt},
        {QStringLiteral("konsole"), TerminalKind::Konsole},
        {QStringLiteral("gnome-terminal"), TerminalKind::GnomeTerminal},
        {QStringLiteral("kgx"), TerminalKind::GnomeConsole},
        {QStringLiteral("ptyxis"), TerminalKind::Ptyxis},
        {QStringLiteral("xfce4-terminal"), TerminalKind::Xfce4Terminal},
        {QStringLiteral("mate-terminal"), TerminalKind::MateTerminal},
        {QStringLiteral("terminator"), TerminalKind::Terminator},
        {QStringLiteral("alacritty"), TerminalKind::Alacritty},
        {QStringLiteral("kitty"), TerminalKind::Kitty},
        {QStringLiteral("foot"), TerminalKind::Foot},
    };
    for (const auto& [name, kind] : kinds) {
        if (name == fileName)
            return kind;
    }
    return std::nullopt;
}

QStringList terminalArgv(const Terminal& terminal, const QStringList& inner)
{
    QStringList argv{terminal.program};
    switch (terminal.kind) {
    case TerminalKind::Xterm:
    case TerminalKind::Rxvt:
    case TerminalKind::Konsole:
    case TerminalKind::Alacritty:
        argv << QStringLiteral("-e");
        break;
    case TerminalKind::GnomeTerminal:
    case TerminalKind::GnomeConsole:
        argv << QStringLiteral("--");
        break;
    case TerminalKind::Ptyxis:
        argv << QStringLiteral("--new-window") << QStringLiteral("--");
        break;
    case TerminalKind::Xfce4Terminal:
    case TerminalKind::MateTerminal:
    case TerminalKind::Terminator:
        argv << QStringLiteral("-x");
        break;
    case TerminalKind::Kitty:
    case TerminalKind::Foot:
        break;
    }
    return argv + inner;
}

bool speaksWayland(TerminalKind kind)
{
    return kind != TerminalKind::Xterm && kind != TerminalKind::Rxvt;
}

QString terminalTitle(const QString& toolName, const QString& file)
{
    // Terminals are started on POSIX systems only.
    QString title = fileNamePart(toolName, posixProfile());
    if (!file.isEmpty())
        title += QStringLiteral(": ") + fileNamePart(file, posixProfile());
    for (QChar& c : title) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || c.isSurrogate())
            c = QChar::ReplacementCharacter;
    }
    return title;
}

QString terminalTitle(const CommandLine& command)
{
    return terminalTitle(command.words.value(0), command.words.value(command.titledWord));
}

QStringList keepOpenArgv(const QString& startedMarker, const QString& workingDirectory,
                         const QString& toolName, const QString& title, const QStringList& toolWords)
{
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QString::fromLatin1(keepOpenScript), QStringLiteral("sh"), startedMarker,
                       workingDirectory, toolName, title}
        + toolWords;
}

QStringList watchedTerminalArgv(const QString& watchFolder, const QStringList& terminalArgv)
{
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QString::fromLatin1(watchScript), QStringLiteral("sh"), watchFolder}
        + terminalArgv;
}

TerminalOutcome readTerminalOutcome(const QString& watchFolder)
{
    const QDir folder(watchFolder);
    TerminalOutcome outcome;
    if (QFileInfo::exists(folder.filePath(QStringLiteral("started")))) {
        outcome.state = TerminalOutcome::State::Started;
        return outcome;
    }
    const QByteArray ended = readSmallFile(folder.filePath(QStringLiteral("ended")));
    if (ended.isEmpty())
        return outcome;
    outcome.state = TerminalOutcome::State::Ended;
    outcome.exitStatus = ended.trimmed().toInt();
    outcome.errors = QString::fromLocal8Bit(readSmallFile(folder.filePath(QStringLiteral("terminal-errors"))))
                         .trimmed();
    return outcome;
}

QString terminalFailureMessage(const QString& terminal, const QString& toolName,
                               const TerminalOutcome& outcome)
{
    QString message = QStringLiteral("The terminal %1 ended without starting %2").arg(terminal, toolName);
    if (outcome.exitStatus != 0)
        message += QStringLiteral(" (exit status %1)").arg(outcome.exitStatus);
    if (!outcome.errors.isEmpty())
        message += QStringLiteral(":\n\n") + outcome.errors;
    else
        message += QLatin1Char('.');
    return message;
}

QString noTerminalMessage(const QString& toolName, const QStringList& searched)
{
    return QStringLiteral("No terminal found to run %1 in; looked for %2. Install one of them to see "
                          "the tool at work.")
        .arg(toolName, searched.join(QStringLiteral(", ")));
}

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || waylandSession();
}

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QStringList terminalSearchOrder(bool wayland)
{
    QStringList order{QString::fromLatin1(alternativeName)};
    if (wayland) {
        for (const char* name : waylandOrder)
            order << QString::fromLatin1(name);
    }
    for (const char* name : searchOrder) {
        if (!order.contains(QLatin1String(name)))
            order << QString::fromLatin1(name);
    }
    return order;
}

std::optional<Terminal> findTerminal(const QString& searchPath, bool wayland)
{
    QStringList paths = searchPath.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // A relative PATH entry would make the terminal depend on the current folder.
    paths.removeIf([](const QString& p) { return QDir::isRelativePath(p); });

    std::optional<Terminal> chosen;  // x-terminal-emulator, when it names a known one
    const QString alternative = findIn(QString::fromLatin1(alternativeName), paths);
    if (!alternative.isEmpty())
        chosen = resolveAlternative(alternative);
    if (chosen && (!wayland || speaksWayland(chosen->kind)))
        return chosen;
    for (const QString& name : terminalSearchOrder(wayland).mid(1)) {
        const TerminalKind kind = *terminalKindFor(name);
        if (chosen && wayland && !speaksWayland(kind))
            break;  // the alternative, before the other terminals that need X11
        const QString program = findIn(name, paths);
        if (!program.isEmpty())
            return Terminal{program, kind};
    }
    return chosen;
}

}  // namespace quarnel
