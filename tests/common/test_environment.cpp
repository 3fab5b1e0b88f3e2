/*
 * Replaces the process environment during static initialization and keeps a snapshot of the result
 * for restoreTestEnvironment() to go back to. One function-local object does both: its constructor
 * clears, sets and finally records the variables, and environment() hands out that same object. It
 * also owns the temporary home, so the folder lasts until static objects are destroyed at exit.
 */
#include "tests/common/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace quarnel::testing {

namespace {

const char* const kCleared[] = {
    "DISPLAY", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
#ifndef Q_OS_WIN
    "LANGUAGE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
#endif
};

class TestEnvironment {
public:
    TestEnvironment()
    {
        // A test that a virtual display was started for (under xvfb-run) says so, and keeps it.
        const bool onVirtualDisplay = qEnvironmentVariableIsSet("QUARNEL_TEST_VIRTUAL_DISPLAY");
        // Read before the loop, which unsets DISPLAY in either case; the copy is put back
        // afterwards.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char* name : kCleared)
            qunsetenv(name);
        if (onVirtualDisplay)
            qputenv("DISPLAY", display);
#ifndef Q_OS_WIN
        if (!home_.isValid()) {
            std::fprintf(stderr, "test environment: no temporary home folder: %s\n",
                         qPrintable(home_.errorString()));
            std::exit(1);
        }
        const QByteArray home = QFile::encodeName(home_.path());
        qputenv("HOME", home);
        // Each entry is cut at its '=': with a home of /tmp/x, "XDG_DATA_HOME=/data" makes the
        // folder /tmp/x/data and sets XDG_DATA_HOME to that path.
        for (const char* folder : {"XDG_CONFIG_HOME=/config", "XDG_DATA_HOME=/data", "XDG_CACHE_HOME=/cache",
                                   "XDG_STATE_HOME=/state", "XDG_RUNTIME_DIR=/runtime"}) {
            const QByteArray entry(folder);
            const QByteArray path = home + entry.mid(entry.indexOf('=') + 1);
            QDir().mkpath(QFile::decodeName(path));
            qputenv(entry.left(entry.indexOf('=')).constData(), path);
        }
        // As the system makes it: the owner's alone.
        QFile::setPermissions(QFile::decodeName(home + "/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("LC_ALL", "C.UTF-8");
        qputenv("LANG", "C.UTF-8");
        qputenv("TERM", "dumb");
#endif
        // Must come last, so that the snapshot holds the values set above and not the caller's.
        start_ = current();
    }

    const QList<QByteArray>& start() const { return start_; }
    QString home() const { return home_.path(); }

    // "NAME=value" of every variable, as bytes.
    static QList<QByteArray> current()
    {
        QList<QByteArray> entries;
#ifdef Q_OS_WIN
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& name : now.keys())
            entries << (name + QLatin1Char('=') + now.value(name)).toUtf8();
#else
        // QByteArray copies the text, so a list taken here does not change when variables are set
        // or unset later.
        for (char** e = environ; *e; ++e)
            entries << QByteArray(*e);
#endif
        return entries;
    }

private:
    QTemporaryDir home_;
    QList<QByteArray> start_;
};

// Cuts at the first '=', so a value may contain more of them: "A=b=c" gives "A".
QByteArray nameOf(const QByteArray& entry)
{
    return entry.left(entry.indexOf('='));
}

TestEnvironment& environment()
{
    // Built on the first call, whichever initializer makes it; later calls get the same snapshot.
    static TestEnvironment set;
    return set;
}

// Before main(): Qt reads the platform when the application object is made there.
[[maybe_unused]] const bool kSetBeforeMain = (environment(), true);

}  // namespace

// Works in two passes: names absent from the snapshot are unset, then every recorded value is
// written again, which also brings back variables a test removed. After a test adds TMPDIR and
// changes PATH, the first pass drops TMPDIR and the second resets PATH.
void restoreTestEnvironment()
{
    const QList<QByteArray>& start = environment().start();
    QList<QByteArray> startNames;
    for (const QByteArray& entry : start)
        startNames << nameOf(entry);
    // Walks a copy of the environment, so unsetting variables does not disturb the loop.
    for (const QByteArray& entry : TestEnvironment::current())
        if (!startNames.contains(nameOf(entry)))
            qunsetenv(nameOf(entry).constData());
    for (const QByteArray& entry : start)
        qputenv(nameOf(entry).constData(), entry.mid(entry.indexOf('=') + 1));
}

QString testHome()
{
    return environment().home();
}

}  // namespace quarnel::testing
