#include "paths/file_name_bytes.h"
#include "platform/console_launcher.h"
#include "platform/terminal_command.h"
#include "tests/common/test_environment.h"
#include "tests/common/tool_names.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace quarnel;
using quarnel::testing::restoreTestEnvironment;
using quarnel::testing::withToolNames;

Q_DECLARE_METATYPE(quarnel::TerminalKind)

class TestConsoleLauncher : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void terminalArgv_data();
    void terminalArgv();
    void findTerminal_data();
    void findTerminal();
    void searchOrder();
    void terminalTitle_data();
    void terminalTitle();
    void titleTakesTheWordByMeaning();
    void toolWindowTexts();
    void keepOpenShowsExitStatus_data();
    void keepOpenShowsExitStatus();

    void launchesDetachedWithArgumentsUnchanged();
    void launchesInsideTerminal_data();
    void launchesInsideTerminal();
    void refusesUnusableTool_data();
    void refusesUnusableTool();
    void terminalOutcome_data();
    void terminalOutcome();
    void noTerminalFound();
    void staleWatchFoldersRemoved();

private:
    // An application folder with console/sumtally as the stand-in, and a separate current folder.
    void stageAppFolder();
    QString appFolder() const { return appDir_; }
    QStringList readRecord() const;
    static void verifyNoChildLeft();

    std::unique_ptr<QTemporaryDir> temp_;
    QString appDir_;
    QString workDir_;
    QString record_;
    QString savedCwd_;
};

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// File names a shell or a re-parse would mangle; each must reach the tool as one argument.
const QStringList awkwardArguments{
    u("a file with  two blanks.avi"), u("say \"hi\" \"unbalanced"), u("-n"), u("--help"),
    u("Grüße Ærø 名前.avi"), u(""), u("tab\there"), u("new\nline"), u("$(touch pwned) `id`"),
    u("'single' quotes"), u("*"), u("back\\slash;|&>x"),
};

bool writeExecutable(const QString& path, const QByteArray& contents, bool executable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return false;
    file.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    return file.setPermissions(p);
}

}  // namespace

void TestConsoleLauncher::init()
{
    savedCwd_ = QDir::currentPath();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    record_ = temp_->filePath(u("record"));
    qputenv("QUARNEL_STANDIN_RECORD", QFile::encodeName(record_));
}

void TestConsoleLauncher::cleanup()
{
    QDir::setCurrent(savedCwd_);
    restoreTestEnvironment();  // PATH, DISPLAY, TMPDIR, the stand-in's variables
    temp_.reset();
}

void TestConsoleLauncher::stageAppFolder()
{
    appDir_ = temp_->filePath(u("app folder é"));
    QVERIFY(QDir().mkpath(appDir_ + u("/console")));
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_STANDIN_TOOL), appDir_ + u("/console/sumtally")));
    workDir_ = temp_->filePath(u("work"));
    QVERIFY(QDir().mkpath(workDir_));
    QVERIFY(QDir::setCurrent(workDir_));
}

QStringList TestConsoleLauncher::readRecord() const
{
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList fields;
    for (const QByteArray& field : bytes.split('\0'))
        fields << fileNameFromBytes(field);
    return fields;
}

// The intermediate child is reaped and the tool is not ours: no child at all may remain.
void TestConsoleLauncher::verifyNoChildLeft()
{
    int status = 0;
    const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
    QCOMPARE(reaped, pid_t(-1));
    QCOMPARE(errno, ECHILD);
}

void TestConsoleLauncher::terminalArgv_data()
{
    QTest::addColumn<TerminalKind>("kind");
    QTest::addColumn<QStringList>("expected");

    const QStringList inner{u("/bin/sh"), u("-c"), u("script"), u("sh"), u("-x")};
    QTest::newRow("xterm") << TerminalKind::Xterm << QStringList{u("/t"), u("-e")} + inner;
    QTest::newRow("rxvt") << TerminalKind::Rxvt << QStringList{u("/t"), u("-e")} + inner;
    QTest::newRow("konsole") << TerminalKind::Konsole << QStringList{u("/t"), u("-e")} + inner;
    QTest::newRow("alacritty") << TerminalKind::Alacritty << QStringList{u("/t"), u("-e")} + inner;
    QTest::newRow("gnome-terminal")
        << TerminalKind::GnomeTerminal << QStringList{u("/t"), u("--")} + inner;
    QTest::newRow("kgx") << TerminalKind::GnomeConsole << QStringList{u("/t"), u("--")} + inner;
    QTest::newRow("ptyxis")
        << TerminalKind::Ptyxis << QStringList{u("/t"), u("--new-window"), u("--")} + inner;
    QTest::newRow("xfce4-terminal")
        << TerminalKind::Xfce4Terminal << QStringList{u("/t"), u("-x")} + inner;
    QTest::newRow("mate-terminal")
        << TerminalKind::MateTerminal << QStringList{u("/t"), u("-x")} + inner;
    QTest::newRow("terminator") << TerminalKind::Terminator << QStringList{u("/t"), u("-x")} + inner;
    QTest::newRow("kitty") << TerminalKind::Kitty << QStringList{u("/t")} + inner;
    QTest::newRow("foot") << TerminalKind::Foot << QStringList{u("/t")} + inner;
}

void TestConsoleLauncher::terminalArgv()
{
    QFETCH(TerminalKind, kind);
    const QStringList inner{u("/bin/sh"), u("-c"), u("script"), u("sh"), u("-x")};
    QTEST(quarnel::terminalArgv(Terminal{u("/t"), kind}, inner), "expected");
}

void TestConsoleLauncher::findTerminal_data()
{
    // Entries below the temporary folder: "path" an executable, "path!" a file without execute
    // permission, "path->target" a symbolic link. Only bin/ is on the search path.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("program");  // relative to the temporary folder; empty for none
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("wayland");

    auto row = [](const char* name, const QStringList& entries, const char* program,
                  TerminalKind kind, bool wayland = false) {
        QTest::newRow(name) << entries << u(program) << int(kind) << wayland;
    };
    row("none installed", {u("bin/lxterminal"), u("other/xterm")}, "", TerminalKind::Xterm);
    row("xterm", {u("bin/xterm")}, "bin/xterm", TerminalKind::Xterm);
    row("search order", {u("bin/kitty"), u("bin/foot"), u("bin/konsole")}, "bin/konsole",
        TerminalKind::Konsole);
    row("not executable skipped", {u("bin/xterm!"), u("bin/foot")}, "bin/foot",
        TerminalKind::Foot);
    row("alternative first", {u("bin/xterm"), u("bin/lxterm"), u("bin/x-terminal-emulator->lxterm")},
        "bin/lxterm", TerminalKind::Xterm);
    row("alternative through two links",
        {u("bin/xterm"), u("bin/konsole"), u("alt/x-terminal-emulator->../bin/konsole"),
         u("bin/x-terminal-emulator->../alt/x-terminal-emulator")},
        "bin/konsole", TerminalKind::Konsole);
    row("wrapper replaced by its program",
        {u("bin/xterm"), u("bin/gnome-terminal"), u("bin/gnome-terminal.wrapper"),
         u("bin/x-terminal-emulator->gnome-terminal.wrapper")},
        "bin/gnome-terminal", TerminalKind::GnomeTerminal);
    row("wrapper without its program skipped",
        {u("bin/xterm"), u("bin/xfce4-terminal.wrapper"),
         u("bin/x-terminal-emulator->xfce4-terminal.wrapper")},
        "bin/xterm", TerminalKind::Xterm);
    row("single-string terminal skipped",
        {u("bin/lxterminal"), u("bin/x-terminal-emulator->lxterminal"), u("bin/mate-terminal")},
        "bin/mate-terminal", TerminalKind::MateTerminal);
    row("dangling alternative skipped", {u("bin/x-terminal-emulator->gone"), u("bin/urxvt")},
        "bin/urxvt", TerminalKind::Rxvt);
    row("gnome console", {u("bin/kgx"), u("bin/xfce4-terminal")}, "bin/kgx",
        TerminalKind::GnomeConsole);
    row("ptyxis", {u("bin/ptyxis"), u("bin/mate-terminal")}, "bin/ptyxis", TerminalKind::Ptyxis);
    row("alternative to gnome console", {u("bin/xterm"), u("bin/x-terminal-emulator->kgx"), u("bin/kgx")},
        "bin/kgx", TerminalKind::GnomeConsole);
    row("alternative to ptyxis",
        {u("bin/xterm"), u("alt/x-terminal-emulator->../bin/ptyxis"),
         u("bin/x-terminal-emulator->../alt/x-terminal-emulator"), u("bin/ptyxis")},
        "bin/ptyxis", TerminalKind::Ptyxis);
    // A Wayland session without X11 cannot show xterm: those that speak Wayland come first.
    row("wayland: foot before xterm", {u("bin/xterm"), u("bin/foot")}, "bin/foot", TerminalKind::Foot, true);
    row("wayland: alternative to xterm after those",
        {u("bin/xterm"), u("bin/x-terminal-emulator->xterm"), u("bin/kgx")}, "bin/kgx",
        TerminalKind::GnomeConsole, true);
    row("wayland: alternative to xterm before other X11 ones",
        {u("bin/urxvt"), u("bin/xterm"), u("bin/x-terminal-emulator->xterm")}, "bin/xterm",
        TerminalKind::Xterm, true);
    row("wayland: alternative that speaks it first",
        {u("bin/foot"), u("bin/konsole"), u("bin/x-terminal-emulator->konsole")}, "bin/konsole",
        TerminalKind::Konsole, true);
    row("wayland: xterm alone", {u("bin/xterm")}, "bin/xterm", TerminalKind::Xterm, true);
}

void TestConsoleLauncher::findTerminal()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, program);
    QFETCH(int, kind);
    QFETCH(bool, wayland);

    const QDir root(temp_->path());
    for (QString entry : entries) {
        const qsizetype arrow = entry.indexOf(u("->"));
        if (arrow >= 0) {
            const QString link = root.filePath(entry.left(arrow));
            QVERIFY(root.mkpath(QFileInfo(link).path()));
            QVERIFY(QFile::link(entry.mid(arrow + 2), link));
            continue;
        }
        const bool executable = !entry.endsWith(QLatin1Char('!'));
        if (!executable)
            entry.chop(1);
        QVERIFY(root.mkpath(QFileInfo(root.filePath(entry)).path()));
        QVERIFY(writeExecutable(root.filePath(entry), "#!/bin/sh\n", executable));
    }

    // A relative entry must not find anything through the current folder.
    QVERIFY(QDir::setCurrent(root.path()));
    const std::optional<Terminal> found =
        quarnel::findTerminal(u("other:") + root.filePath(u("bin")) + u(":/nonexistent"), wayland);
    if (program.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(QFileInfo(found->program).canonicalFilePath(),
             QFileInfo(root.filePath(program)).canonicalFilePath());
    QCOMPARE(int(found->kind), kind);
}

// The names looked for, in order: the alternative first, then every known terminal; in a Wayland
// session those that speak Wayland first, the X11-only ones last.
void TestConsoleLauncher::searchOrder()
{
    QCOMPARE(terminalSearchOrder(false),
             (QStringList{u("x-terminal-emulator"), u("xterm"), u("konsole"), u("gnome-terminal"), u("kgx"),
                          u("ptyxis"), u("xfce4-terminal"), u("mate-terminal"), u("terminator"), u("urxvt"),
                          u("rxvt"), u("alacritty"), u("kitty"), u("foot")}));
    QCOMPARE(terminalSearchOrder(true),
             (QStringList{u("x-terminal-emulator"), u("foot"), u("kgx"), u("gnome-terminal"), u("ptyxis"),
                          u("konsole"), u("alacritty"), u("kitty"), u("xfce4-terminal"), u("mate-terminal"),
                          u("terminator"), u("xterm"), u("urxvt"), u("rxvt")}));
    for (const QString& name : terminalSearchOrder(false).mid(1))
        QVERIFY2(terminalKindFor(name), qPrintable(name));
}

void TestConsoleLauncher::terminalTitle_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("tool and input") << u("console/pieceout") << u("/data/my video.avi") << u("pieceout: my video.avi");
    QTest::newRow("no input") << u("console/sumtally") << QString() << u("sumtally");
    // An escape sequence in a name must not end the title's own and drive the terminal.
    QTest::newRow("control characters")
        << u("console/twinscan") << u("a\x1b]0;x\x07" "b\nc\td\u009ce\x7f") << u("twinscan: a\uFFFD]0;x\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFD");
    QTest::newRow("name that is not UTF-8")
        << u("console/pieceout") << fileNameFromBytes("/data/raw\xff\x9b.bin") << u("pieceout: raw\uFFFD\uFFFD.bin");
}

// The terminal window is titled with the tool and its input file, and nothing in a name gets
// through as a control character.
void TestConsoleLauncher::terminalTitle()
{
    QFETCH(QString, tool);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(quarnel::terminalTitle(tool, file), title);
}

// A command says which of its words names the titled file: an option before it, or a command
// without one, never titles the window.
void TestConsoleLauncher::titleTakesTheWordByMeaning()
{
    QCOMPARE(quarnel::terminalTitle(CommandLine{u("text"), {u("console/sumtally"), u("--check"), u("/data/v.check")}, 2}),
             u("sumtally: v.check"));
    QCOMPARE(quarnel::terminalTitle(CommandLine{u("text"), {u("console/sumtally"), u("--check"), u("/data/v.check")}}),
             u("sumtally"));
}

// What a tool's window tells: its title (a control character a replacement mark), its notice's
// start (the file's name as the tools show it, escaped), and whether the script waits for Enter.
void TestConsoleLauncher::toolWindowTexts()
{
    const QString tool = withToolNames(u("console/{checksum}"));
    const CommandLine command{u("text"), {tool, u("/data/a\tb.bin"), u("N")}, 1};
    QCOMPARE(toolWindow(command, TerminalKind::Xterm),
             (ToolWindow{tool, withToolNames(u("{checksum}: a\uFFFDb.bin")), withToolNames(u("{checksum}: \\a\\tb.bin")),
                         true}));
    QCOMPARE(toolWindow(command, TerminalKind::GnomeConsole).waitsForEnter, false);
    const CommandLine untitled{u("text"), {tool, u("--check"), u("x.check")}};
    QCOMPARE(toolWindow(untitled, TerminalKind::Foot),
             (ToolWindow{tool, withToolNames(u("{checksum}")), withToolNames(u("{checksum}")), true}));
    QVERIFY(exitStatusTable().startsWith(withToolNames(u("0\tdone\tdone ({compare}: the files are identical"))));
    QVERIFY(exitStatusTable().contains(u("\n6\texisting output not replaced\tan existing output was not replaced")));
}

void TestConsoleLauncher::keepOpenShowsExitStatus_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("workDir");  // "work": the staged one; otherwise taken as it is
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("outcome");  // in the title once the tool has ended; empty: not run
    QTest::addColumn<bool>("watched");     // the front end still waits for the started marker
    QTest::addColumn<bool>("waits");       // the window closes with the script: Enter first
    QTest::newRow("tool fails") << QByteArray("3") << u("console/sumtally") << u("work")
                                << u("console/sumtally ended with exit status 3.")
                                << u("input missing or unreadable") << true << true;
    QTest::newRow("tool succeeds") << QByteArray("0") << u("console/sumtally") << u("work")
                                   << u("console/sumtally ended with exit status 0.") << u("done") << true << true;
    QTest::newRow("tool missing") << QByteArray("0") << u("console/gone") << u("work")
                                  << u("console/gone ended with exit status 127.") << u("exit status 127") << true
                                  << true;
    // A folder that cannot be entered is named as such, on one line, and the tool never runs.
    QTest::newRow("working folder gone")
        << QByteArray("0") << u("console/sumtally") << u("/nonexistent/old folder")
        << u("console/sumtally was not started: cannot enter the working folder "
             "/nonexistent/old folder.") << QString() << true << true;
    QTest::newRow("working folder unknown")
        << QByteArray("0") << u("console/sumtally") << QString()
        << u("console/sumtally was not started: cannot enter the working folder (unknown).") << QString() << true
        << true;
    // The front end gave up waiting and removed its folder: the tool runs all the same.
    QTest::newRow("nobody waits any more") << QByteArray("0") << u("console/sumtally") << u("work")
                                           << u("console/sumtally ended with exit status 0.") << u("done") << false
                                           << true;
    // GNOME Console keeps its window: the script says so and ends.
    QTest::newRow("window that stays") << QByteArray("5") << u("console/sumtally") << u("work")
                                       << u("console/sumtally ended with exit status 5.") << u("checksum mismatch")
                                       << true << false;
}

// The script a terminal runs: the tool in the given folder, then its status in the title and in a
// line, then Enter (or the word that the window stays).
void TestConsoleLauncher::keepOpenShowsExitStatus()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(QString, tool);
    QFETCH(QString, workDir);
    QFETCH(bool, watched);
    QFETCH(bool, waits);
    QFETCH(QString, outcome);
    stageAppFolder();
    QVERIFY(QDir::setCurrent(temp_->path()));  // the script itself must change into the folder
    qputenv("QUARNEL_STANDIN_EXIT", exitCode);
    if (workDir == u("work"))
        workDir = workDir_;

    const QStringList argv =
        keepOpenArgv(watched ? temp_->filePath(u("started")) : temp_->filePath(u("gone/started")), workDir,
                     ToolWindow{tool, u("the title"), u("sumtally: a file"), waits},
                     QStringList{appDir_ + u("/") + tool} + awkwardArguments);
    QProcess shell;
    shell.start(argv.first(), argv.mid(1));
    QVERIFY(shell.waitForStarted(10000));
    QByteArray printed;
    const QByteArray ending = waits ? "Press Enter to close this window. " : "Close this window when you have read it.\n";
    while (!printed.endsWith(ending) && shell.waitForReadyRead(10000))
        printed += shell.readAllStandardOutput();
    if (waits) {
        QCOMPARE(shell.state(), QProcess::Running);  // waits for Enter
        QVERIFY(shell.write("\n") == 1);
    }
    QVERIFY(shell.waitForFinished(10000));
    const QString output = QString::fromUtf8(printed + shell.readAllStandardOutput());
    QFETCH(QString, statusLine);
    const QString before = u("\x1b]0;the title\x07");
    QString after = u("\n") + statusLine + u(" ") + QString::fromLatin1(ending);
    if (!outcome.isEmpty())
        after.prepend(u("\x1b]0;the title \u2014 ") + outcome + u("\x07"));
    if (tool == u("console/gone")) {  // the shell's own line on the missing tool comes between
        QVERIFY2(output.startsWith(before) && output.endsWith(after), qPrintable(output));
        QVERIFY(output.contains(u("console/gone: not found")));
    } else {
        QCOMPARE(output, before + after);
    }
    QCOMPARE(QFile::exists(temp_->filePath(u("started"))), watched);  // the front end learns it ran
    if (workDir != workDir_) {
        QCOMPARE(shell.readAllStandardError(), QByteArray());  // no second, shell-worded line
        QVERIFY(!QFile::exists(record_));
        return;
    }
    if (tool != u("console/sumtally")) {
        QVERIFY(!QFile::exists(record_));
        return;
    }
    const QStringList record = readRecord();
    QCOMPARE(record.value(2), workDir_);
    QCOMPARE(record.value(3), appDir_ + u("/console/sumtally"));
    QCOMPARE(record.mid(4), awkwardArguments);
}

void TestConsoleLauncher::launchesDetachedWithArgumentsUnchanged()
{
    stageAppFolder();
    const CommandLine command{u("display text, never parsed"),
                              QStringList{u("console/sumtally")} + awkwardArguments};
    QCOMPARE(startInOwnConsole(command, appFolder()).error, 0);
    verifyNoChildLeft();  // the intermediate child is already reaped
    if (QTest::currentTestFailed())
        return;

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record_), 10000);
    const QStringList record = readRecord();
    QVERIFY(record.size() >= 4);
    QVERIFY2(record[0].toLongLong() != ::getsid(0), "the tool must run in a session of its own");
    QVERIFY(record[1].toLongLong() != ::getpid());
    QCOMPARE(record[2], workDir_);  // the current folder, not the program's
    QCOMPARE(record[3], u("console/sumtally"));
    QCOMPARE(record.mid(4), awkwardArguments);
    QVERIFY(!QFile::exists(workDir_ + u("/pwned")));

    // The tool has ended by now (the record is its last act but one); nothing may be left.
    QTRY_VERIFY_WITH_TIMEOUT(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD, 5000);
}

// With a display and a terminal emulator, the terminal gets "-e", the keep-open script and the
// words as separate arguments; this fake xterm records them and runs the rest.
void TestConsoleLauncher::launchesInsideTerminal_data()
{
    QTest::addColumn<QString>("toolWord");
    QTest::addColumn<QString>("toolArgv0");
    QTest::newRow("tool in the console folder")
        << u("console/sumtally") << u("/console/sumtally");
    // The shell in the terminal must not look a bare name up in PATH (here: the fake terminal's).
    QTest::newRow("bare tool word") << u("sumtally") << u("/sumtally");
}

void TestConsoleLauncher::launchesInsideTerminal()
{
    QFETCH(QString, toolWord);
    stageAppFolder();
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_STANDIN_TOOL), appDir_ + u("/sumtally")));
    const QString bin = temp_->filePath(u("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString terminalRecord = temp_->filePath(u("terminal-record"));
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_STANDIN_TOOL), bin + u("/sumtally")));
    QVERIFY(writeExecutable(bin + u("/xterm"),
                            "#!/bin/sh\n"
                            "printf '%s\\n' \"$1\" \"$2\" \"$3\" > \"$FAKE_TERMINAL_RECORD\"\n"
                            "shift\n"
                            "exec \"$@\" > /dev/null\n"));
    qputenv("FAKE_TERMINAL_RECORD", QFile::encodeName(terminalRecord));
    qputenv("PATH", QFile::encodeName(bin));
    qputenv("DISPLAY", ":77");

    // Planted in the current folder too: the program folder's tool must run all the same.
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_STANDIN_TOOL), workDir_ + u("/sumtally")));
    const CommandLine command{u("text"), QStringList{toolWord} + awkwardArguments};
    const ConsoleStart start = startInOwnConsole(command, appFolder());
    QCOMPARE(start.error, 0);
    QCOMPARE(start.terminal, bin + u("/xterm"));
    verifyNoChildLeft();
    if (QTest::currentTestFailed())
        return;

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record_), 10000);
    const QStringList record = readRecord();
    QVERIFY(record.size() >= 4);
    QCOMPARE(record[2], workDir_);
    QFETCH(QString, toolArgv0);
    QCOMPARE(record[3], appDir_ + toolArgv0);
    QCOMPARE(record.mid(4), awkwardArguments);

    QFile terminal(terminalRecord);
    QVERIFY(terminal.open(QIODevice::ReadOnly));
    QCOMPARE(terminal.readAll(), QByteArray("-e\n/bin/sh\n-c\n"));
    QCOMPARE(readTerminalOutcome(start.watchFolder).state, TerminalOutcome::State::Started);
    QTRY_VERIFY_WITH_TIMEOUT(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD, 5000);
    QDir(start.watchFolder).removeRecursively();
}

void TestConsoleLauncher::refusesUnusableTool_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("contents");  // empty: no such file
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("display");

    QTest::newRow("missing tool") << u("console/sumtally") << QByteArray() << true << ENOENT
                                  << false;
    QTest::newRow("missing tool, with a terminal")
        << u("console/sumtally") << QByteArray() << true << ENOENT << true;
    QTest::newRow("missing console folder")
        << u("gone/sumtally") << QByteArray() << true << ENOENT << false;
    QTest::newRow("not executable") << u("console/sumtally") << QByteArray("#!/bin/sh\n") << false
                                    << EACCES << false;
    QTest::newRow("a folder") << u("console") << QByteArray() << true << EACCES << false;
    // Passes the checks and fails in exec itself: reported back through the pipe.
    QTest::newRow("not a program") << u("console/sumtally") << QByteArray("plain text\n") << true
                                   << ENOEXEC << false;
    QTest::newRow("bare name is not searched in PATH")
        << u("sh") << QByteArray() << true << ENOENT << false;
    QTest::newRow("absolute tool word is taken as it is")
        << u("/nonexistent/sumtally") << QByteArray() << true << ENOENT << false;
}

void TestConsoleLauncher::refusesUnusableTool()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, contents);
    QFETCH(bool, executable);
    QFETCH(bool, display);

    QVERIFY(QDir().mkpath(temp_->filePath(u("console"))));
    QVERIFY(QDir::setCurrent(temp_->path()));
    if (!contents.isEmpty())
        QVERIFY(writeExecutable(temp_->filePath(tool), contents, executable));
    if (display) {
        // A terminal is there to be found. The launch returns only once what it started has
        // exec'd, and an error only when it started nothing: the tool is checked before any
        // terminal opens just to say that it is missing.
        const QString bin = temp_->filePath(u("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(writeExecutable(bin + u("/xterm"), "#!/bin/sh\n: > \"$QUARNEL_STANDIN_RECORD\"\n"));
        qputenv("PATH", QFile::encodeName(bin));
        qputenv("DISPLAY", ":77");
    }

    QTEST(startInOwnConsole(CommandLine{tool, {tool, u("in.avi")}}, temp_->path()).error,
          "error");
    verifyNoChildLeft();
}

void TestConsoleLauncher::terminalOutcome_data()
{
    QTest::addColumn<QByteArray>("terminal");  // the fake xterm's script
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");      // empty: none
    QTest::newRow("runs the tool") << QByteArray("shift\nexec \"$@\" > /dev/null\n")
                                   << int(TerminalOutcome::State::Started) << QString();
    QTest::newRow("cannot open the display")
        << QByteArray("echo \"xterm: Xt error: Can't open display: :77\" >&2\nexit 1\n")
        << int(TerminalOutcome::State::Ended)
        << u("The terminal $T ended without starting console/sumtally (exit status 1):\n\n"
             "xterm: Xt error: Can't open display: :77");
    // A client that hands the window to its server ends well; the server never started the tool.
    QTest::newRow("ends well without starting it")
        << QByteArray("exit 0\n") << int(TerminalOutcome::State::Ended)
        << u("The terminal $T ended without starting console/sumtally.");
}

// The terminal reports through its watch folder whether it started the tool's script, and, when
// it ended without, its status and what it wrote on its error output.
void TestConsoleLauncher::terminalOutcome()
{
    QFETCH(QByteArray, terminal);
    QFETCH(int, state);
    QFETCH(QString, message);
    stageAppFolder();
    const QString bin = temp_->filePath(u("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeExecutable(bin + u("/xterm"), "#!/bin/sh\n" + terminal));
    qputenv("PATH", QFile::encodeName(bin));
    qputenv("DISPLAY", ":77");

    const ConsoleStart start = startInOwnConsole(CommandLine{u("text"), {u("console/sumtally")}}, appFolder());
    QCOMPARE(start.error, 0);
    QVERIFY(!start.watchFolder.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(readTerminalOutcome(start.watchFolder).state != TerminalOutcome::State::Opening, 10000);
    const TerminalOutcome outcome = readTerminalOutcome(start.watchFolder);
    QCOMPARE(int(outcome.state), state);
    if (!message.isEmpty())
        QCOMPARE(terminalFailureMessage(start.terminal, u("console/sumtally"), outcome),
                 QString(message).replace(u("$T"), start.terminal));
    // The script marks its start before it runs the tool, so the tool's record may come a little later.
    if (state == int(TerminalOutcome::State::Started))
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record_), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD, 5000);
    QDir(start.watchFolder).removeRecursively();
}

// A display without any terminal we know: nothing starts, and the reason names what was looked for.
void TestConsoleLauncher::noTerminalFound()
{
    stageAppFolder();
    const QString bin = temp_->filePath(u("empty bin"));
    QVERIFY(QDir().mkpath(bin));
    qputenv("PATH", QFile::encodeName(bin));
    const QString x11 = u("No terminal found to run console/sumtally in; looked for x-terminal-emulator, xterm, "
                          "konsole, gnome-terminal, kgx, ptyxis, xfce4-terminal, mate-terminal, terminator, urxvt, "
                          "rxvt, alacritty, kitty, foot. Install one of them to see the tool at work.");
    const QString wayland = u("No terminal found to run console/sumtally in; looked for x-terminal-emulator, foot, "
                              "kgx, gnome-terminal, ptyxis, konsole, alacritty, kitty, xfce4-terminal, "
                              "mate-terminal, terminator, xterm, urxvt, rxvt. Install one of them to see the tool "
                              "at work.");
    for (const bool inWayland : {false, true}) {
        if (inWayland)
            qputenv("WAYLAND_DISPLAY", "wayland-77");
        else
            qputenv("DISPLAY", ":77");
        const ConsoleStart start = startInOwnConsole(CommandLine{u("text"), {u("console/sumtally")}}, appFolder());
        QCOMPARE(start.error, 0);
        QCOMPARE(start.problem, inWayland ? wayland : x11);
        QVERIFY(start.watchFolder.isEmpty());
        verifyNoChildLeft();  // nothing was started
    }
}

// A front end killed while a terminal was still reporting leaves its watch folder; the next one
// removes those whose terminal reported long ago, and nothing else.
void TestConsoleLauncher::staleWatchFoldersRemoved()
{
    const QString tmp = temp_->filePath(u("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    // name -> files in it (a leading "old " makes the file an hour old)
    const QList<std::pair<QString, QStringList>> folders{
        {u("quarnelbox-terminal-ended"), {u("old ended"), u("old terminal-errors")}},
        {u("quarnelbox-terminal-started"), {u("old started")}},
        {u("quarnelbox-terminal-fresh"), {u("old started"), u("ended")}},  // a watch may still read it
        {u("quarnelbox-terminal-silent"), {}},                             // its terminal may still open
        {u("quarnelbox-terminal-foreign"), {u("old ended"), u("notes.txt")}},
        {u("other-ended"), {u("old ended")}},
    };
    for (const auto& [name, files] : folders) {
        QVERIFY(QDir(tmp).mkdir(name));
        for (QString file : files) {
            const bool old = file.startsWith(u("old "));
            file.remove(u("old "));
            QFile f(tmp + u("/") + name + u("/") + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (old)
                QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
    }
    QVERIFY(QFile::link(tmp + u("/quarnelbox-terminal-ended"), tmp + u("/quarnelbox-terminal-link")));

    removeStaleWatchFolders();
    QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, (QStringList{u("other-ended"), u("quarnelbox-terminal-foreign"), u("quarnelbox-terminal-fresh"),
                                u("quarnelbox-terminal-link"), u("quarnelbox-terminal-silent")}));
    QVERIFY(QFile::exists(tmp + u("/quarnelbox-terminal-foreign/notes.txt")));
}

QTEST_GUILESS_MAIN(TestConsoleLauncher)
#include "tst_console_launcher.moc"
