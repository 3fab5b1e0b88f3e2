#include "platform/terminal_command.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quarnel {

namespace {

// Searched in this order after x-terminal-emulator.
const char* const searchOrder[] = {
    "xterm",      "konsole", "gnome-terminal", "kgx",   "ptyxis", "xfce4-terminal", "mate-terminal",
    "terminator", "urxvt",   "rxvt",           "alacritty", "kitty", "foot",
};

// cd's own complaint is dropped: the line after it says the same in this program's words.
const char keepOpenScript[] =
    "dir=$1; name=$2; shift 2\n"
    "if [ -n \"$dir\" ] && cd -- \"$dir\" 2>/dev/null; then\n"
    "  \"$@\"\n"
    "  printf '\\n%s ended with exit status %d. ' \"$name\" \"$?\"\n"
    "else\n"
    "  printf '\\n%s was not started: cannot enter the working folder %s. ' \"$name\" \"${dir:-(unknown)}\"\n"
    "fi\n"
    "printf 'Press Enter to close this window. '\n"
    "read -r _\n";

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

QStringList keepOpenArgv(const QString& workingDirectory, const QString& toolName,
                         const QStringList& toolWords)
{
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QString::fromLatin1(keepOpenScript), QStringLiteral("sh"), workingDirectory,
                       toolName}
        + toolWords;
}

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::optional<Terminal> findTerminal(const QString& searchPath)
{
    QStringList paths = searchPath.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // A relative PATH entry would make the terminal depend on the current folder.
    paths.removeIf([](const QString& p) { return QDir::isRelativePath(p); });

    const QString alternative = findIn(QStringLiteral("x-terminal-emulator"), paths);
    if (!alternative.isEmpty()) {
        if (std::optional<Terminal> terminal = resolveAlternative(alternative))
            return terminal;
    }
    for (const char* name : searchOrder) {
        const QString program = findIn(QString::fromLatin1(name), paths);
        if (!program.isEmpty())
            return Terminal{program, *terminalKindFor(QString::fromLatin1(name))};
    }
    return std::nullopt;
}

}  // namespace quarnel
