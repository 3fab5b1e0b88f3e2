// What the program is asked to do by its command line: open the window on an input file, print
// its help or version, or show an error of the launcher script in a window.
#pragma once

#include <QString>
#include <QStringList>

namespace quarnel {

struct StartRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, ShowLauncherError };
    Action action = Action::OpenWindow;
    QStringList files;     // the words that are not options; the first becomes the input file
    QString message;       // ShowLauncherError: what to show
};

// "--help" (or "-h"), "--version" and "--show-launcher-error MESSAGE" are options until "--",
// which ends them, so a file named --help stays reachable; every other word is a file, as the
// desktop passes them. Qt's own options are taken out before.
StartRequest readStartArguments(const QStringList& arguments);

QString helpText();     // what --help prints
QString versionText();  // what --version prints

}  // namespace quarnel
