// The program's command line as every desktop program on Linux answers it: --help and --version
// print and exit, "--" ends the options, and a missing display is one line and status 1, not a
// core dump.
#include "app/start_arguments.h"

#include <QProcess>
#include <QtTest>

using namespace quarnel;

// QTest columns and QFETCH store values by meta-type, so the enum is registered here, at global
// scope and ahead of its first use in a table.
Q_DECLARE_METATYPE(quarnel::StartRequest::Action)

class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls the slot with the _data suffix first, then runs its partner once for each row.
    // This pair calls the parser directly; the pair below runs the built program as a child
    // process.
    void readArguments_data();
    void readArguments();
    void program_data();
    void program();
};

void TestProgramStart::readArguments_data()
{
    using Action = StartRequest::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("nothing") << QStringList{} << Action::OpenWindow << QStringList{};
    QTest::newRow("a file") << QStringList{"/data/a.bin"} << Action::OpenWindow << QStringList{"/data/a.bin"};
    QTest::newRow("help") << QStringList{"--help"} << Action::ShowHelp << QStringList{};
    // Files read before the deciding option stay in the request, so /data/a.bin is still listed
    // beside ShowHelp.
    QTest::newRow("-h after a file") << QStringList{"/data/a.bin", "-h"} << Action::ShowHelp << QStringList{"/data/a.bin"};
    QTest::newRow("version") << QStringList{"--version"} << Action::ShowVersion << QStringList{};
    QTest::newRow("-- ends the options")
        << QStringList{"--", "--help", "--version"} << Action::OpenWindow << QStringList{"--help", "--version"};
    QTest::newRow("a dashed name after --")
        << QStringList{"--", "-x.bin"} << Action::OpenWindow << QStringList{"-x.bin"};
    // A lone "-" counts as a file name, not as an option.
    QTest::newRow("a dashed name as ./")
        << QStringList{"./-x.bin", "-"} << Action::OpenWindow << QStringList{"./-x.bin", "-"};
    QTest::newRow("unknown short option") << QStringList{"-x"} << Action::RefuseOption << QStringList{};
    QTest::newRow("mistyped long option")
        << QStringList{"/data/a.bin", "--verison"} << Action::RefuseOption << QStringList{"/data/a.bin"};
    // Without the text that must follow it, this option is refused just like an unknown one.
    QTest::newRow("launcher error without its text")
        << QStringList{"--show-launcher-error"} << Action::RefuseOption << QStringList{};
    // The text after the option becomes the request's message and is not taken for a file.
    QTest::newRow("launcher error")
        << QStringList{"--show-launcher-error", "cannot do it"} << Action::ShowLauncherError << QStringList{};
}

void TestProgramStart::readArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartRequest::Action, action);
    QFETCH(QStringList, files);
    const StartRequest request = readStartArguments(arguments);
    QCOMPARE(request.action, action);
    QCOMPARE(request.files, files);
    if (action == StartRequest::Action::ShowLauncherError)
        QCOMPARE(request.message, QStringLiteral("cannot do it"));
    // The message must name the refused option, taken here as the last argument. A new
    // RefuseOption row therefore has to end with the offending one: {"/data/a.bin", "--verison"}
    // expects "quarnelbox: unknown option --verison (".
    if (action == StartRequest::Action::RefuseOption)
        QVERIFY2(request.message.startsWith("quarnelbox: unknown option " + arguments.last() + " ("),
                 qPrintable(request.message));
}

void TestProgramStart::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");  // DISPLAY; empty: unset
    QTest::addColumn<int>("status");
    // An empty value matches whatever was printed, since every string starts with the empty one.
    QTest::addColumn<QString>("out");  // what standard output starts with
    // An empty value means that standard error holds no line with text in it.
    QTest::addColumn<QString>("err");  // the last line of standard error
    QTest::newRow("--help without a display")
        << QStringList{"--help"} << QString() << 0 << "Usage: quarnelbox [FILE]\n" << QString();
    QTest::newRow("--version without a display")
        << QStringList{"--version"} << QString() << 0 << "quarnelbox (Quarnelbox) " QUARNEL_VERSION "\n" << QString();
    QTest::newRow("no display")
        << QStringList{"/data/a.bin"} << QString() << 1 << QString()
        << "quarnelbox: cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // Refused in one line before any window, with or without a display; Qt's options stay Qt's.
    QTest::newRow("unknown option without a display")
        << QStringList{"-x"} << QString() << 2 << QString()
        << "quarnelbox: unknown option -x (see quarnelbox --help; a file of that name is opened as ./-x or after --)";
    // The refusal must name --verison, not -platform or its value, which belong to Qt.
    QTest::newRow("mistyped option beside Qt's own")
        << QStringList{"-platform", "offscreen", "--verison"} << QString() << 2 << QString()
        << "quarnelbox: unknown option --verison (see quarnelbox --help; a file of that name is opened as "
           "./--verison or after --)";
    // After "--", --help is a file name, so the program goes on to open its window and fails on
    // the display with status 1 instead of printing the usage.
    QTest::newRow("a display that does not answer")
        << QStringList{"--", "--help"} << ":987" << 1 << QString()
        << "quarnelbox: cannot open the window: no usable display (DISPLAY=:987)";
}

void TestProgramStart::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Any of these, inherited from the session running the tests, could give the child a display
    // or a platform that needs none, and the rows without a display would no longer test that.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    // The arguments go to the program as a list, with no shell between. A program that cannot be
    // started shows up as a failed wait on the next line.
    program.start(QStringLiteral(QUARNEL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(20000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no core dump
    QCOMPARE(program.exitCode(), status);
    QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(out), qPrintable(out));
    // Skipping empty parts drops the piece after the final newline: "a\\nb\\n" gives a and b, so
    // the last entry is the last real line.
    const QStringList errLines = QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // Only the last line counts, so other output may come before it. With no lines the index is
    // -1, for which value() returns an empty string, equal to an empty err.
    QCOMPARE(errLines.value(errLines.size() - 1), err);
}

// The test process needs no display of its own, as windows are opened only by the child.
QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
