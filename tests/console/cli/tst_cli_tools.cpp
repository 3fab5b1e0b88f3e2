// What every console tool does alike, run as processes: its command line, its options and --help,
// the command lines of the front end whose input is named like an option, the README's script,
// questions on the terminal, Ctrl-C, a closed stdout, names shown one way, and going on with one
// thread when memory is short.
#include "tests/console/expected_outputs.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/temporary_files.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_output.h"
#include "tests/console/tool_runner.h"

#include "console/cli/options.h"
#ifdef QUARNEL_WITH_OPERATIONS
#include "operations/requests.h"
#endif

#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A tool run as `TOOL ARGS 2>file` from a terminal: stdin, stdout and the controlling terminal on
// a pseudo-terminal, stderr on a file. `answer` is typed once "[y/N]" shows on the terminal; a run
// that shows no question there within 20 s is killed.
struct TtyRun {
    int exitCode = -1; // -1: killed
    QByteArray terminal, err;
};

TtyRun run_with_stderr_elsewhere(const QString &program, const QStringList &args, const QString &dir,
                                 const QByteArray &answer)
{
    TtyRun r;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return r;
    QTemporaryFile errFile;
    if (!errFile.open())
        return r;
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &a : args)
        words.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray workDir = QFile::encodeName(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(errFile.handle(), 2);
        if (chdir(workDir.constData()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    bool answered = false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break; // EIO once the tool has ended
            r.terminal.append(buf, n);
        }
        if (!answered && r.terminal.contains("[y/N]")) {
            const QByteArray line = answer + "\n";
            answered = write(master, line.constData(), size_t(line.size())) == line.size();
        }
        if (!answered && waited.elapsed() > 20000) {
            kill(pid, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    r.err = read_file(errFile.fileName());
    return r;
}

} // namespace

class TstCliTools : public QObject {
    Q_OBJECT
private slots:
    void badCommandLines_data();
    void badCommandLines();
    void frontEndWordsNamedLikeOptionsAreRefused_data();
    void frontEndWordsNamedLikeOptionsAreRefused();
    void quietDrawsNoProgressLine();
    void readmeScriptRuns();
    void readmeOptionsAreTheTable();
    void interruptRemovesPartialOutput();
    void interruptAtTheQuestionSaysNothing();
    void closedStdoutAfterKeptOutputs_data();
    void closedStdoutAfterKeptOutputs();
    void namesShowOneWay_data();
    void namesShowOneWay();
    void longNameErrorKeepsItsReason();
    void namesFromChecksumFilesAreEscaped_data();
    void namesFromChecksumFilesAreEscaped();
    void questionShowsWithStderrRedirected();
    void closedStdoutWithoutOutputs();
    void lowMemoryFallsBackToOneReader_data();
    void lowMemoryFallsBackToOneReader();
};

void TstCliTools::badCommandLines_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("split/join, no words") << kSplitJoin << QStringList{} << 2 << "usage: " + kSplitJoinName;
    QTest::newRow("split, size 2 5") << kSplitJoin << QStringList{"in", "2", "5", "M", "Y", "out"} << 2
                                     << "expected 5 words";
    QTest::newRow("split, size abc") << kSplitJoin << QStringList{"in", "abc", "M", "Y", "out"} << 2
                                     << "positive whole number";
    QTest::newRow("split, size 0") << kSplitJoin << QStringList{"in", "0", "M", "Y", "out"} << 2
                                   << "positive whole number";
    QTest::newRow("split, size overflow")
        << kSplitJoin << QStringList{"in", "18446744073709551616", "B", "Y", "out"} << 2 << "too large";
    QTest::newRow("split, unit") << kSplitJoin << QStringList{"in", "5", "G", "Y", "out"} << 2
                                 << "B, K or M";
    QTest::newRow("split, flag") << kSplitJoin << QStringList{"in", "5", "M", "yes", "out"} << 2
                                 << "Y or N";
    QTest::newRow("join, not .001") << kSplitJoin << QStringList{"v.avi.002", "v.avi"} << 2 << ".001";
    QTest::newRow("join, .001 alone") << kSplitJoin << QStringList{".001", "v.avi"} << 2
                                      << "the first chunk must have a name before .001 (NAME.001): .001";
    QTest::newRow("compare, three words") << kCompare << QStringList{"a", "b", "Y"} << 2
                                          << "usage: " + kCompareName;
    QTest::newRow("compare, mode") << kCompare << QStringList{"a", "b", "X", "N"} << 2 << "Y or N";
    QTest::newRow("checksum, Y without output") << kChecksum << QStringList{"a", "Y"} << 2
                                                << "usage: " + kChecksumName;
    QTest::newRow("checksum, --check without a file") << kChecksum << QStringList{"--check"} << 2
                                                      << "--check needs its FILE after it";
    QTest::newRow("checksum, --check and another word") << kChecksum << QStringList{"--check", "a", "b"} << 2
                                                        << "--check takes one checksum file";
    QTest::newRow("checksum, help") << kChecksum << QStringList{"--help"} << 0 << "  --check FILE  ";
    QTest::newRow("split/join, -h") << kSplitJoin << QStringList{"-h"} << 0 << "  --yes  ";
    QTest::newRow("split/join, version") << kSplitJoin << QStringList{"--version"} << 0 << "";
    QTest::newRow("compare, a misspelt option") << kCompare << QStringList{"--quite", "a", "b", "Y"} << 2
                                                << kCompareName + ": unknown option --quite; did you mean --quiet?\n"
                                                  "usage: " + kCompareName;
    QTest::newRow("checksum, help with a file") << kChecksum << QStringList{"--help", "a", "N"} << 2
                                                << "--help takes no other words";
}

void TstCliTools::badCommandLines()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(r.err.isEmpty());
        QVERIFY(r.out.contains(QFileInfo(tool).fileName().toUtf8()));
        QVERIFY2(r.out.contains(says.toUtf8()), r.out.constData());
    } else {
        QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }
    QCOMPARE(entries(dir.path()), QStringList());
}

void TstCliTools::frontEndWordsNamedLikeOptionsAreRefused_data()
{
    // The front end passes no option, and a fixed number of words after its input (as typed: a
    // bare name may start with a dash). Where the input is named like an option of the tool, or
    // "--", taking it as one must leave too few words: a usage error, never other work. Every row
    // of the option table, with every command line the front end composes for it.
#ifndef QUARNEL_WITH_OPERATIONS
    QSKIP("the front end's command composition is not built here");
#else
    using namespace quarnel;
    QTest::addColumn<QStringList>("words"); // the tool's path first
    QList<RadioChoices> choices;
    for (int first : {0, 1})
        for (int second : {0, 1}) {
            RadioChoices c;
            c.saveChecksum = c.saveComparison = c.splitChecksum = first;
            c.byteComparison = second;
            choices << c;
        }
    QSet<QString> lines;
    for (const Tool tool : kTools) {
        const ConsoleTool consoleTool = toolDescriptor(tool).consoleTool;
        QStringList names{"--"};
        for (const OptionRow &row : kOptions)
            for (const std::string_view name : {row.name, row.alias})
                if (takes(consoleTool, row) && !name.empty())
                    names << QString::fromUtf8(name.data(), qsizetype(name.size()));
        // Output names too that a tool could take for one of the front end's flags.
        for (const QString &name : names)
            for (const RadioChoices &c : choices)
                for (const char *output : {"out", "N", "Y"}) {
                    const FieldTexts fields{name, "other", "", output, "10"};
                    const RequestPlan plan = planRequest(tool, fields, c, {}, QDateTime::currentDateTime(), posixProfile());
                    if (plan.refusal) // the front end starts nothing (a join of a name without .001)
                        continue;
                    const CommandLine line = composeCommandLines(plan.fields, plan.options, posixProfile()).of(tool);
                    if (!lines.contains(line.text))
                        QTest::newRow(qPrintable(line.text)) << line.words;
                    lines << line.text;
                }
    }
#endif
}

void TstCliTools::frontEndWordsNamedLikeOptionsAreRefused()
{
    QFETCH(QStringList, words);
    QTemporaryDir dir;
    // A file for each word, and outputs to replace, so that other work would find work to do.
    const QStringList args = words.mid(1);
    for (const QString &w : args + QStringList{"out.001", "out.checksum", report_of("other")})
        write_file(dir.filePath(w), w.toUtf8());
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(QStringLiteral(QUARNEL_CONSOLE_DIR "/") + QFileInfo(words.first()).fileName(),
                               args, {dir.path()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("\nusage: "), r.err.constData());
    QVERIFY(r.out.isEmpty());
    QCOMPARE(entries(dir.path()), before);
    for (const QString &name : before)
        QCOMPARE(read_file(dir.filePath(name)), name.toUtf8());
}

void TstCliTools::quietDrawsNoProgressLine()
{
    // A file that takes its digest long enough for the line to be drawn (the run without
    // --quiet shows that it is).
    QTemporaryDir dir;
    write_file(dir.filePath("big"), "");
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(1) << 30));
    RunOptions o = in_dir(dir.path());
    o.terminal = true;
    o.timeLimit = 120;
    const QRegularExpression line(kChecksumName + " +\\d+%  ");
    const ToolRun shown = run_tool(kChecksum, {"--sha256", "big", "N"}, o);
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(line.match(QString::fromUtf8(shown.err)).hasMatch(), shown.err.constData());
    const ToolRun quiet = run_tool(kChecksum, {"--quiet", "--sha256", "big", "N"}, o);
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(!line.match(QString::fromUtf8(quiet.err)).hasMatch(), quiet.err.constData());
    QVERIFY2(!quiet.err.contains('\033'), quiet.err.constData());
    // The lines and the summary stay, and so do errors.
    QVERIFY2(quiet.err.contains("SHA256 (big) = ") && quiet.err.contains(kChecksumName.toUtf8() + ": 1.00 GiB checked in "),
             quiet.err.constData());
    const ToolRun failed = run_tool(kChecksum, {"--quiet", "nope", "N"}, in_dir(dir.path()));
    QCOMPARE(failed.exitCode, 3);
    QCOMPARE(failed.err, kChecksumName.toUtf8() + ": nope: No such file or directory\n");
}

namespace {

QString readme_section(const char *heading)
{
    QFile readme(QStringLiteral(QUARNEL_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("\n### ") + heading + "\n");
    if (at < 0)
        return {};
    const qsizetype end = text.indexOf("\n#", at + 1);
    return text.mid(at + 1, end < 0 ? -1 : end - at);
}

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

void TstCliTools::readmeOptionsAreTheTable()
{
    using namespace quarnel;
    QStringList rows;
    for (const QString &line : readme_section("Scripting").split('\n'))
        if (line.startsWith("| `"))
            rows << line;
    QStringList expected;
    for (const OptionRow &row : kOptions) {
        QString option = "`" + text_of(row.name) + (row.argument.empty() ? "" : " " + text_of(row.argument)) + "`";
        if (!row.alias.empty())
            option = "`" + text_of(row.alias) + "`, " + option;
        QStringList tools;
        for (const ConsoleToolRow &tool : kConsoleTools)
            if (takes(tool.tool, row))
                tools << "`" + text_of(tool.name) + "`";
        expected << "| " + option + " | " + (row.tools == kEveryTool ? "all" : tools.join(", ")) + " | " +
                        text_of(row.help) + ". |";
    }
    QCOMPARE(rows, expected);
}

void TstCliTools::readmeScriptRuns()
{
    // The README's script of the section "Scripting", as it stands there: twice, the second time
    // over the outputs of the first, without a terminal.
    QString script;
    for (const QString &l : readme_section("Scripting").split('\n')) {
        if (l.startsWith("    "))
            script += l.mid(4) + "\n";
        else if (!script.isEmpty())
            break;
    }
    QCOMPARE(script.count('\n'), 3);
    QTemporaryDir dir;
    const QByteArray video = random_bytes(5000, 7);
    write_file(dir.filePath("video.avi"), video);
    RunOptions o = in_dir(dir.path());
    o.environment = {"PATH=" QUARNEL_CONSOLE_DIR ":" + qgetenv("PATH")};
    for (int run = 0; run < 2; ++run) {
        const ToolRun r = run_tool("/bin/sh", {"-c", script}, o);
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(read_file(dir.filePath("copy.avi")), video);
    }
}

void TstCliTools::interruptRemovesPartialOutput()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(16 << 20, 2));
    const QStringList before = entries(dir.path());
    // 16384 chunks of 1 KiB; past 256 each is parked under a temporary name once written. The
    // line names ten outputs, then counts the rest: interrupt once more than ten exist, with the
    // tool stopped at its pause point after 32, so that most of the work certainly remains.
    RunOptions options{dir.path()};
    options.environment = {"QUARNEL_TEST_PAUSE=split-32-chunks-written"};
    StartedTool split(kSplitJoin, {"in", "1", "K", "Y", "in"}, options);
    QVERIFY(split.reached_pause_point());
    const int parked = parked_chunks(dir.path(), "in");
    QVERIFY2(parked >= 30 && parked < 16384, qPrintable(QString::number(parked)));
    kill(split.pid(), SIGINT);
    split.resume();
    const ToolRun r = split.finish();
    QCOMPARE(r.exitCode, 130);
    QCOMPARE(entries(dir.path()), before);
    QVERIFY2(r.err.startsWith(kSplitJoinName.toUtf8() + ": interrupted; removed the unfinished in.001, in.002"),
             r.err.constData());
    QVERIFY2(r.err.contains(" more\n"), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
}

void TstCliTools::interruptAtTheQuestionSaysNothing()
{
    // Ctrl-C at "[y/N]": nothing was under way, so there is nothing to report.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("sums"), "old");
    const ToolRun r = run_tool(kChecksum, {"in", "Y", "sums"}, {dir.path(), 0, true, "\x03"});
    QCOMPARE(r.exitCode, 130);
    QVERIFY2(r.err.contains("[y/N]"), r.err.constData());
    QVERIFY2(!r.err.contains("interrupted"), r.err.constData());
    QCOMPARE(read_file(dir.filePath("sums")), QByteArray("old"));
    QCOMPARE(entries(dir.path()), (QStringList{"in", "sums"}));
}

void TstCliTools::closedStdoutAfterKeptOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("kept");
    QTest::newRow("checksum saved") << kChecksum << QStringList{"in", "Y", "sums"} << 7 << "sums";
    QTest::newRow("split") << kSplitJoin << QStringList{"in", "4", "B", "Y", "in"} << 7 << "in.checksum";
    QTest::newRow("files differ: that status stays") << kCompare << QStringList{"in", "other", "Y", "Y"}
                                                     << 1 << report_of("in");
}

void TstCliTools::closedStdoutAfterKeptOutputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("other"), "0123456788");
    RunOptions options{dir.path()};
    options.closedStdout = true;
    const ToolRun r = run_tool(tool, args, options);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains("cannot write to standard output; the work is done"), r.err.constData());
    QVERIFY(QFile::exists(dir.filePath(kept)));
}

void TstCliTools::namesFromChecksumFilesAreEscaped_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Stream>("stream"); // where the name is shown
    QTest::addColumn<int>("errLines");
    QTest::addColumn<QByteArray>("name");  // as written in the checksum file
    QTest::addColumn<QByteArray>("shown");
    // The name is a second whole-file entry beside "v", which the join names as the problem; the
    // check, of the same lines in a list that is no split's set, finds no such file.
    const QStringList join{"v.001", "joined"}, check{"--check", "v.sums"};
    const QByteArray title("\x1b]0;owned\x07\x1b[31m");
    QTest::newRow("join, escape sequences") << kSplitJoin << join << 8 << Stream::Err << 1 << title
                                            << QByteArray("\\x1b]0;owned\\x07\\x1b[31m");
    QTest::newRow("join, escaped line break") << kSplitJoin << join << 8 << Stream::Err << 1
                                              << QByteArray("a\\nb") << QByteArray("a\\nb");
    QTest::newRow("join, long name") << kSplitJoin << join << 8 << Stream::Err << 1
                                     << QByteArray(4096, 'L') << QByteArray(4096, 'L');
    QTest::newRow("check, escape sequences") << kChecksum << check << 3 << Stream::Out << 0 << title
                                             << QByteArray("\n\\\\x1b]0;owned\\x07\\x1b[31m: MISSING\n");
    QTest::newRow("check, escaped line break") << kChecksum << check << 3 << Stream::Out << 0
                                               << QByteArray("a\\nb") << QByteArray("\n\\a\\nb: MISSING\n");
    QTest::newRow("check, not UTF-8") << kChecksum << check << 3 << Stream::Out << 0
                                      << QByteArray("caf\xe9") << QByteArray("\n\\caf\\xe9: MISSING\n");
}

void TstCliTools::namesFromChecksumFilesAreEscaped()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(Stream, stream);
    QFETCH(int, errLines);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    write_file(dir.filePath("v"), "abc");
    write_file(dir.filePath("v.001"), "abc");
    const QByteArray start = name.contains('\\') ? "\\" : "";
    const QByteArray sums = ") = 3\nADLER32 (%1) = 024d0127\nFLETCHER32 (%1) = " +
                            hex(reference_fletcher32("abc")) + "\n";
    auto facts = [&](const QByteArray &n) {
        return start + "SIZE (" + n + QByteArray(sums).replace("%1", n).replace("\nA", "\n" + start + "A")
                                                     .replace("\nF", "\n" + start + "F");
    };
    write_file(dir.filePath(tool == kChecksum ? "v.sums" : "v.checksum"), facts("v") + facts("v.001") + facts(name));
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(said(r, stream).contains(shown), said(r, stream).constData());
    QVERIFY2(safe_for_terminal(r.out + r.err), (r.out + r.err).constData());
    QCOMPARE(r.err.count('\n'), errLines);
}

void TstCliTools::namesShowOneWay_data()
{
    // Each message that shows a name, for two files whose names once showed alike: "x" + line
    // break + "y", and "x\\ny" (a backslash and an n). %1 is the name in the words, %2 as shown.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<QString>("line");
    // The tagged line starts with the backslash; the name is written escaped inside it.
    QTest::newRow("checksum") << kChecksum << QStringList{"%1", "N"} << Stream::Out << "\n\\SIZE (%3) = 3\n";
    QTest::newRow("check") << kChecksum << QStringList{"--check", "sums"} << Stream::Out << "\n%2: OK\n";
    QTest::newRow("compare report") << kCompare << QStringList{"%1", "abc", "Y", "N"} << Stream::Out
                                    << "\nfirst file:  %2 (3 bytes)\n";
    QTest::newRow("split summary") << kSplitJoin << QStringList{"%1", "2", "B", "N", "out"} << Stream::Out
                                   << ": split %2 (3 B) into 2 chunks";
    QTest::newRow("join error") << kSplitJoin << QStringList{"%1.001", "out"} << Stream::Err
                                << ": %2.001: No such file or directory\n";
    QTest::newRow("compare error") << kCompare << QStringList{"abc", "%1.x", "Y", "N"} << Stream::Err
                                   << ": %2.x: No such file or directory\n";
}

void TstCliTools::namesShowOneWay()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(Stream, stream);
    QFETCH(QString, line);
    const struct {
        QString name, shown;
    } names[]{{"x\ny", "\\x\\ny"}, {"x\\ny", "\\x\\\\ny"}};
    QByteArrayList shownLines;
    for (const auto &n : names) {
        QTemporaryDir dir;
        write_file(dir.filePath(n.name), "abc");
        write_file(dir.filePath("abc"), "abc");
        QCOMPARE(run_tool(kChecksum, {n.name, "Y", "sums"}, {dir.path()}).exitCode, 0);
        QStringList words = args;
        for (QString &w : words)
            w.replace("%1", n.name);
        const ToolRun r = run_tool(tool, words, {dir.path()});
        const QByteArray text = "\n" + said(r, stream);
        const QByteArray expected = QString(line).replace("%2", n.shown).replace("%3", n.shown.mid(1)).toUtf8();
        QVERIFY2(text.contains(expected), (expected + " not in: " + text).constData());
        shownLines << expected;
    }
    QVERIFY(shownLines[0] != shownLines[1]);
}

void TstCliTools::longNameErrorKeepsItsReason()
{
    // A name of 70,000 bytes: shown cut, and the reason still follows it on its one line.
    QTemporaryDir dir;
    const QString name(70000, 'n');
    const ToolRun r = run_tool(kChecksum, {name, "N"}, {dir.path()});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.endsWith("... (70000 bytes): File name too long\n"), r.err.right(200).constData());
    QVERIFY(r.err.size() < 5000);
}

void TstCliTools::questionShowsWithStderrRedirected()
{
    // `pieceout c.001 J 2>log` at a terminal: the question shows on the terminal (as rm -i
    // asks), and stays in the log too.
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "in", "abcdef", "3", "B", "N", "c"));
    write_file(dir.filePath("J"), "old");
    const TtyRun r = run_with_stderr_elsewhere(kSplitJoin, {"c.001", "J"}, dir.path(), "y");
    const QByteArray name = kSplitJoinName.toUtf8();
    QVERIFY2(r.terminal.contains(name + ": J exists\r\n" + name + ": replace it? [y/N] "), r.terminal.constData());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains(name + ": replace it? [y/N] "));
    QCOMPARE(read_file(dir.filePath("J")), QByteArray("abcdef"));
}

void TstCliTools::closedStdoutWithoutOutputs()
{
    // The work is done, and there is no output to keep: the message does not speak of any.
    QTemporaryDir dir;
    write_file(dir.filePath("a"), "abc");
    RunOptions o = in_dir(dir.path());
    o.closedStdout = true;
    for (const QStringList &args : {QStringList{kChecksum, "a", "N"}, QStringList{kCompare, "a", "a", "Y", "N"}}) {
        const ToolRun r = run_tool(args.first(), args.mid(1), o);
        QCOMPARE(r.exitCode, 7);
        QVERIFY2(r.err.endsWith(": cannot write to standard output; the work is done\n"), r.err.constData());
    }
}

void TstCliTools::lowMemoryFallsBackToOneReader_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args"); // "<n>": a fresh output name for each try
    QTest::addColumn<QByteArray>("says");  // the start of what it prints when done
    QTest::newRow("checksum") << kChecksum << QStringList{"big", "N"} << QByteArray("SIZE (big) = 83886080\n");
    QTest::newRow("split with sums") << kSplitJoin << QStringList{"big", "10", "M", "Y", "p<n>"}
                                     << QByteArray(kSplitJoinName.toUtf8() + ": split big (80.0 MiB) into 8 chunks");
}

void TstCliTools::lowMemoryFallsBackToOneReader()
{
    // Under a limit of the address space too small for a second thread's stack, a file long
    // enough for two readers (or a split's two copying threads) is done by one thread: status 0,
    // and one line says so. Below the limit that one thread needs, a line says what ran out,
    // never the bare system error of a thread that could not start.
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("no memory limit under AddressSanitizer");
#endif
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    write_file(dir.filePath("big"), "");
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(80) << 20));
    RunOptions o = in_dir(dir.path());
    ToolRun done;
    for (size_t mb = 4; mb <= 64 && done.exitCode != 0; ++mb) {
        o.memoryLimit = mb << 20;
        done = run_tool(tool, QStringList(args).replaceInStrings("<n>", QString::number(mb)), o);
        if (done.exitCode != 0) // what ran out is named, never the bare system error alone
            QVERIFY2(done.err.count('\n') <= 2 && !done.err.contains(": Resource temporarily unavailable\n"),
                     done.err.constData());
    }
    QCOMPARE(done.exitCode, 0);
    QVERIFY2(done.out.startsWith(says), done.out.constData());
    // It did fall back: one line says so.
    QVERIFY2(done.err.contains(": cannot start a second ") && done.err.contains("; going on with one\n"),
             done.err.constData());
}

QTEST_GUILESS_MAIN(TstCliTools)
#include "tst_cli_tools.moc"
