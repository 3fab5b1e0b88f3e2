// What the program is asked to do by its command line: open the window on an input file, print
// its help or version, or show an error of the launcher script in a window.
#pragma once

#include <QString>
#include <QStringList>

namespace quarnel {

struct StartRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, ShowLauncherError, RefuseOption };
    Action action = Action::OpenWindow;
    QStringList files;     // the words that are not options; the first becomes the input file
    QString message;       // ShowLauncherError: what to show; RefuseOption: the line to print
};

// "--help" (or "-h"), "--version" and "--show-launcher-error MESSAGE" are options until "--",
// which ends them, so a file named --help stays reachable; any other word that starts with "-"
// before it is an unknown option, refused (a mistyped option must not become the input file;
// such a file is reached after "--" or as "./-x"). Every other word is a file, as the desktop
// passes them (with full paths). Qt's own options must be taken out before (QApplication does).
StartRequest readStartArguments(const QStringList& arguments);

// The status the program ends with after refusing its command line.
inline constexpr int kBadCommandLineStatus = 2;

QString helpText();     // what --help prints
QString versionText();  // what --version prints

}  // namespace quarnel
