// The environment every test program runs in, set in one place before its main() starts
// (test_environment.cpp, linked into each QtTest program by quarnel_add_qtest):
//   - the display platform: QT_QPA_PLATFORM=offscreen, no DISPLAY, WAYLAND_DISPLAY or
//     QT_SCALE_FACTOR, so no test reaches a real display or takes the caller's scale (a test
//     started under xvfb-run with QUARNEL_TEST_VIRTUAL_DISPLAY set keeps that DISPLAY, and
//     chooses its platform itself);
//   - a home of the program's own, removed at its end: HOME and XDG_CONFIG_HOME, XDG_DATA_HOME,
//     XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR in it, so no test reads or writes the
//     caller's files;
//   - the locale C.UTF-8 (LC_ALL, LANG; no LANGUAGE), so that the system's messages are the
//     English ones the tests expect;
//   - TERM=dumb, and no desktop variables (XDG_CURRENT_DESKTOP, XDG_SESSION_DESKTOP,
//     XDG_SESSION_TYPE, DESKTOP_SESSION, GNOME_DESKTOP_SESSION_ID, KDE_FULL_SESSION,
//     KDE_SESSION_VERSION), so no test follows the session it was started from.
// On Windows only the display platform is set. Tests that need a real display or session are
// shell scripts with set-ups of their own.
#pragma once

#include <QString>

namespace quarnel::testing {

// Sets the environment back to what it was when main() began, undoing what a test changed (a
// PATH of fake programs, a DISPLAY, a TMPDIR, variables it added): for a fixture's cleanup().
void restoreTestEnvironment();

// The program's own home folder.
QString testHome();

}  // namespace quarnel::testing
