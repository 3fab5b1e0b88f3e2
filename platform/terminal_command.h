// Which terminal emulator to start a console tool in, and the argument vector it needs.
#pragma once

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

// `sh -c <fixed script>` running the tool in the working directory, then showing its exit status
// under `toolName` and waiting for Enter so the window stays readable. When the directory cannot
// be entered, the tool is not run and one line says so. The directory, the name and the words are
// positional parameters: nothing is ever put into the script text.
QStringList keepOpenArgv(const QString& workingDirectory, const QString& toolName,
                         const QStringList& toolWords);

// True when DISPLAY or WAYLAND_DISPLAY is set to something.
bool displayAvailable();

// The terminal emulator to use, searched in `searchPath` (PATH form): x-terminal-emulator when its
// real target is a known kind, else the first known one found.
std::optional<Terminal> findTerminal(const QString& searchPath);

}  // namespace quarnel
