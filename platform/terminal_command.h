// Which terminal emulator to start a console tool in, and the argument vector it needs.
#pragma once

#include "operations/command_composition.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quarnel {

// Terminal emulators differ in how they take the command to run inside them. Only those that
// take it as separate arguments are listed: one that wants a single command string would have
// the file names re-parsed.
enum class TerminalKind {
    Xterm,          // xterm, uxterm, lxterm, koi8rxterm: -e program args...
    Rxvt,           // urxvt, rxvt-unicode, rxvt: -e program args...
    Konsole,        // -e program args...
    GnomeTerminal,  // -- program args...
    GnomeConsole,   // kgx: -- program args...
    Ptyxis,         // --new-window -- program args...
    Xfce4Terminal,  // -x program args...
    MateTerminal,   // -x program args...
    Terminator,     // -x program args...
    Alacritty,      // -e program args...
    Kitty,          // program args...
    Foot,           // program args...
};

struct Terminal {
    QString program;  // path of the terminal emulator to execute
    TerminalKind kind;
    friend bool operator==(const Terminal&, const Terminal&) = default;
};

// The kind of a terminal emulator from its file name; none for names we do not know or cannot
// hand separate arguments to. A Debian ".wrapper" name is not known: it is resolved first.
std::optional<TerminalKind> terminalKindFor(const QString& fileName);

// The full argument vector that starts `inner` (program and arguments) inside the terminal.
QStringList terminalArgv(const Terminal& terminal, const QStringList& inner);

// Whether the terminal can open its window in a Wayland session without X11.
bool speaksWayland(TerminalKind kind);
// Whether the terminal closes its window when the command in it ends. GNOME Console keeps it,
// read-only, with what the command printed.
bool closesWithItsCommand(TerminalKind kind);

// The terminal window's title: the file names of the tool and of `file` (its input),
// "pieceout: video.avi". Control characters and bytes that are not text (in a name that is not
// UTF-8) show as U+FFFD, so no name can end the title's escape sequence or drive the terminal.
QString terminalTitle(const QString& toolName, const QString& file);
// The title of the command's window: its tool and the word that it says names its file.
QString terminalTitle(const CommandLine& command);

// What the window of a tool shows and tells of it.
struct ToolWindow {
    QString toolName;    // the tool's word, as the window's lines name it ("console/sumtally")
    QString title;       // the window's title while the tool runs (terminalTitle)
    QString notice;      // the notification's start: the tool and its file as the tools show
                         // names ("sumtally: video.avi")
    bool waitsForEnter;  // the window closes as the script ends, so the script waits for Enter
    friend bool operator==(const ToolWindow&, const ToolWindow&) = default;
};
ToolWindow toolWindow(const CommandLine& command, TerminalKind kind);

// Every exit status of the tools, a line each: the status, a tab, its brief words, a tab, what it
// means (console/cli/errors.h).
QString exitStatusTable();

// `sh -c <fixed script>` that first titles the window and makes the file `startedMarker` (so the
// front end learns that the terminal runs it), then runs the tool in the working directory and,
// once it has ended, titles the window with the outcome, sends a desktop notification of it and
// shows the exit status under the tool's name; then it waits for Enter where the window would
// close with it, or says that the window may be closed. When the directory cannot be entered, the
// tool is not run and one line says so. Everything it is given is a positional parameter:
// nothing is ever put into the script text.
QStringList keepOpenArgv(const QString& startedMarker, const QString& workingDirectory,
                         const ToolWindow& window, const QStringList& toolWords);

// `sh -c <fixed script>` that runs the terminal (`terminalArgv`) with its error output kept in
// `<watchFolder>/terminal-errors` and, once the terminal has ended, its exit status in
// `<watchFolder>/ended`.
QStringList watchedTerminalArgv(const QString& watchFolder, const QStringList& terminalArgv);

// What a watch folder tells about a terminal started through watchedTerminalArgv whose
// keep-open script marks `<watchFolder>/started`.
struct TerminalOutcome {
    enum class State { Opening, Started, Ended };
    State state = State::Opening;
    int exitStatus = 0;  // Ended: the terminal's
    QString errors;      // Ended: what it wrote on its error output, trimmed
};
TerminalOutcome readTerminalOutcome(const QString& watchFolder);

// The message for a terminal that ended without starting the tool.
QString terminalFailureMessage(const QString& terminal, const QString& toolName,
                               const TerminalOutcome& outcome);
// The message for a display without any terminal we know.
QString noTerminalMessage(const QString& toolName, const QStringList& searched);

// True when DISPLAY or WAYLAND_DISPLAY is set to something.
bool displayAvailable();
// True in a Wayland session (WAYLAND_DISPLAY set).
bool waylandSession();

// The names looked for, in order: x-terminal-emulator, then the known terminals; in a Wayland
// session those that speak Wayland before those that need X11.
QStringList terminalSearchOrder(bool wayland);

// The terminal emulator to use, searched in `searchPath` (PATH form) in terminalSearchOrder:
// x-terminal-emulator when its real target is a known kind (in a Wayland session only when that
// kind speaks Wayland, else after the ones that do), else the first known one found.
std::optional<Terminal> findTerminal(const QString& searchPath, bool wayland = false);

}  // namespace quarnel
