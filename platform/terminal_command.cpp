#include "platform/terminal_command.h"

#include "common/console_tools.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "operations/path_parts.h"
#include "operations/platform_profile.h"
#include "paths/file_name_bytes.h"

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
//
// The tool runs on a terminal of script(1)'s (util-linux), which keeps a copy of what it prints:
// the tool still sees a terminal (its progress line, its questions), and its last line, its
// summary or its error (after the prompt of a question left unanswered), is the notice's text. The words reach it through the environment (script
// takes one command string: nothing is put into it), and SHELL, which script runs that string
// with, is the user's again for the tool. Without script(1) the tool runs as it is.
//
// When it has ended, the title tells how, a desktop notification (freedesktop's, which screen
// readers read aloud) names the tool, its file and the outcome in the tool's own words, and one
// line says so in the window; where no notification service runs, the call fails unseen. The
// notification's texts are GVariant strings for gdbus: a backslash and a quote are escaped, and
// line breaks are written \n.
const char keepOpenScript[] = R"SCRIPT(started=$1; dir=$2; name=$3; title=$4; ending=$5; notice=$6; statuses=$7; app=$8; shift 8
printf '\033]0;%s\007' "$title"
printf '' 2>/dev/null > "$started"
if [ -n "$dir" ] && cd -- "$dir" 2>/dev/null; then
  said=
  log=
  if command -v script >/dev/null 2>&1 && log=$(mktemp 2>/dev/null); then
    i=0
    for word; do i=$((i + 1)); export "QUARNEL_WORD_$i=$word"; done
    export QUARNEL_WORDS=$i
    if [ -n "${SHELL+set}" ]; then export QUARNEL_SHELL="$SHELL"; fi
    SHELL=/bin/sh script -qefc 'i=$QUARNEL_WORDS; set --; while [ "$i" -gt 0 ]; do eval "set -- \"\${QUARNEL_WORD_$i}\" \"\$@\""; unset "QUARNEL_WORD_$i"; i=$((i - 1)); done; unset QUARNEL_WORDS; if [ -n "${QUARNEL_SHELL+set}" ]; then SHELL=$QUARNEL_SHELL; else unset SHELL; fi; unset QUARNEL_SHELL; exec "$@"' "$log"
    status=$?
    esc=$(printf '\033')
    said=$(sed -n -e '/^Script done on /{x;p;q;}' -e '/\r$/!d' -e 's/\r$//' -e 's/.*\r//' -e "s/$esc\[K//g" -e 's/^.*\[y\/N\] \(..*\)$/\1/' -e '/[^[:space:]]/h' "$log" 2>/dev/null)
    rm -f -- "$log"
  else
    "$@"
    status=$?
  fi
  brief="exit status $status"; meaning=
  while IFS='	' read -r code row_brief row_meaning; do
    if [ "$code" = "$status" ]; then brief=$row_brief; meaning=$row_meaning; break; fi
  done <<STATUSES
$statuses
STATUSES
  if [ -z "$meaning" ] && [ "$status" -gt 128 ] && signal=$(kill -l "$status" 2>/dev/null); then
    brief="killed (signal $signal)"; meaning="the tool was ended by the signal $signal before it was done"
  fi
  printf '\033]0;%s — %s\007' "$title" "$brief"
  body=${said:-$brief}
  if [ "$status" -ne 0 ] && [ -n "$meaning" ]; then body="$body
Exit status $status: $meaning"; fi
  if command -v gdbus >/dev/null 2>&1 && { [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; }; then
    quoted() { printf '"%s"' "$(printf '%s\n' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }')"; }
    gdbus call --session --timeout 10 --dest org.freedesktop.Notifications \
      --object-path /org/freedesktop/Notifications --method org.freedesktop.Notifications.Notify -- \
      '"Quarnelbox"' 0 "$(quoted "$app")" "$(quoted "$notice — $brief")" "$(quoted "$body")" '[]' \
      "{'desktop-entry': <$(quoted "$app")>}" -1 >/dev/null 2>&1 &
  fi
  printf '\n%s ended with exit status %d. ' "$name" "$status"
else
  printf '\n%s was not started: cannot enter the working folder %s. ' "$name" "${dir:-(unknown)}"
fi
if [ "$ending" = wait ]; then
  printf 'Press Enter to close this window. '
  read -r _
else
  printf 'Close this window when you have read it.\n'
fi
)SCRIPT";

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
    switch (kind) {
    case TerminalKind::Xterm:
    case TerminalKind::Rxvt: return false;
    case TerminalKind::Konsole:
    case TerminalKind::GnomeTerminal:
    case TerminalKind::GnomeConsole:
    case TerminalKind::Ptyxis:
    case TerminalKind::Xfce4Terminal:
    case TerminalKind::MateTerminal:
    case TerminalKind::Terminator:
    case TerminalKind::Alacritty:
    case TerminalKind::Kitty:
    case TerminalKind::Foot: break;
    }
    return true;
}

bool closesWithItsCommand(TerminalKind kind)
{
    switch (kind) {
    case TerminalKind::GnomeConsole: return false;
    case TerminalKind::Xterm:
    case TerminalKind::Rxvt:
    case TerminalKind::Konsole:
    case TerminalKind::GnomeTerminal:
    case TerminalKind::Ptyxis:
    case TerminalKind::Xfce4Terminal:
    case TerminalKind::MateTerminal:
    case TerminalKind::Terminator:
    case TerminalKind::Alacritty:
    case TerminalKind::Kitty:
    case TerminalKind::Foot: break;
    }
    return true;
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

ToolWindow toolWindow(const CommandLine& command, TerminalKind kind)
{
    // The tools show a name's bytes; terminals are started on POSIX systems only.
    const QString tool = fileNamePart(command.words.value(0), posixProfile());
    QString notice = tool;
    if (command.titledWord >= 0 && command.titledWord < command.words.size()) {
        const QByteArray file = fileNameToBytes(fileNamePart(command.words[command.titledWord], posixProfile()));
        notice += QStringLiteral(": ")
            + QString::fromStdString(shown_name(std::string_view(file.constData(), std::size_t(file.size()))));
    }
    return {command.words.value(0), terminalTitle(command), notice, closesWithItsCommand(kind)};
}

QString exitStatusTable()
{
    const std::string compare(console_tool_name(ConsoleTool::Compare));
    const std::string check = std::string(console_tool_name(ConsoleTool::Checksum)) + " --check";
    QString table;
    for (const ExitStatusRow& row : kExitStatuses)
        table += QStringLiteral("%1\t%2\t%3\n")
                     .arg(int(row.code))
                     .arg(QString::fromStdString(with_tool_words(row.brief, compare, check)),
                          QString::fromStdString(with_tool_words(row.meaning, compare, check)));
    return table;
}

QStringList keepOpenArgv(const QString& startedMarker, const QString& workingDirectory,
                         const ToolWindow& window, const QStringList& toolWords)
{
    return QStringList{QStringLiteral("/bin/sh"),
                       QStringLiteral("-c"),
                       QString::fromUtf8(keepOpenScript),
                       QStringLiteral("sh"),
                       startedMarker,
                       workingDirectory,
                       window.toolName,
                       window.title,
                       window.waitsForEnter ? QStringLiteral("wait") : QStringLiteral("close"),
                       window.notice,
                       exitStatusTable(),
                       QStringLiteral(QUARNEL_APP_ID)}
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
