// The console tools against an unlucky user and an attacker, fourth round: a chunk is the file
// that was listed, a set holds each file once, a re-split leaves a set that joins, a killed run's
// files are cleaned up, a replaced output is readable only by those who could read the inputs,
// printed lines read back, and the small ones. The tools run as processes; races are set up at the
// tools' test pause points (QUARNEL_TEST_PAUSE, console/cli/test_pause.h).
#include "own_group.h"
#include "staged_tools.h"
#include "test_files.h"
#include "tool_runner.h"

#include <QtTest>

#include <csignal>
#include <functional>
#include <random>

#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The options of a run in `dir`, stopped at a pause point when one is named.
RunOptions in_dir(const QString &dir, const QByteArray &pausePoint = {})
{
    RunOptions o;
    o.workDir = dir;
    if (!pausePoint.isEmpty())
        o.environment = {"QUARNEL_TEST_PAUSE=" + pausePoint};
    return o;
}

// A run that replaces files after a yes typed on its terminal.
RunOptions answering_yes(const QString &dir, const QByteArray &pausePoint = {}, int timeLimit = 60)
{
    RunOptions o = in_dir(dir, pausePoint);
    o.terminal = true;
    o.answer = "y";
    o.timeLimit = timeLimit;
    return o;
}

// The temporary files and run locks in `dir`.
QStringList leftovers(const QString &dir)
{
    QStringList found;
    for (const QString &e : entries(dir))
        if (e.startsWith(".qbx-"))
            found << e;
    return found;
}

void set_owner_group(const QString &path, gid_t gid)
{
    QVERIFY(chown(QFile::encodeName(path).constData(), uid_t(-1), gid) == 0);
}

gid_t group_of(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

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

// A harm done to a chunk while the join is stopped after listing the set.
enum class ChunkHarm { RewrittenInPlace, DeletedAndRecreated, Touched };

// How a test arranges a checksum file next to a split's set.
enum class ChecksumFileKind { Fifo, Folder, DevZero };

} // namespace

Q_DECLARE_METATYPE(ChunkHarm)
Q_DECLARE_METATYPE(ChecksumFileKind)

class TstConsoleSets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void joinTakesOnlyTheChunksItListed_data();
    void joinTakesOnlyTheChunksItListed();
    void joinedFileChangedBeforeItsReadBack_data();
    void joinedFileChangedBeforeItsReadBack();
    void setNamingOneFileTwiceIsRefused_data();
    void setNamingOneFileTwiceIsRefused();
    void resplitAfterAKilledResplitJoins();
    void checkAndJoinAgreeOnChunksPastTheSet_data();
    void checkAndJoinAgreeOnChunksPastTheSet();
    void leftoversOfAKilledSplitGo_data();
    void leftoversOfAKilledSplitGo();
    void liveRunsAndOtherSetsKeepTheirFiles();
    void outputsNotReadableByAGroupThatCouldNotReadTheInput_data();
    void outputsNotReadableByAGroupThatCouldNotReadTheInput();
    void reportOnInputsOfTwoGroups();
    void printedLinesReadBack_data();
    void printedLinesReadBack();
    void checksumFileThatIsNoFile_data();
    void checksumFileThatIsNoFile();
    void blankLinesWithBlanksAreBlank();
    void oneChunkIsNamedOnce();
    void questionShowsWithStderrRedirected();
    void closedStdoutWithoutOutputs();
    void joinTimeCountsTheWholeRun();
    void lowMemoryFallsBackToOneReader_data();
    void lowMemoryFallsBackToOneReader();

private:
    OwnGroup group_; // made for the group tests (as root), removed at the end
};

void TstConsoleSets::initTestCase()
{
    QVERIFY2(QFileInfo(kSplitJoin).isExecutable(), qPrintable(kSplitJoin));
    group_.make();
}

void TstConsoleSets::cleanupTestCase()
{
    group_.remove();
}

void TstConsoleSets::joinTakesOnlyTheChunksItListed_data()
{
    QTest::addColumn<ChunkHarm>("harm");
    QTest::addColumn<QString>("save");
    QTest::addColumn<int>("exitCode");
    // The same size and the same inode: only the change stamp (and the inode's generation) tells.
    QTest::newRow("rewritten in place") << ChunkHarm::RewrittenInPlace << "N" << 3;
    // ext4 hands the freed inode number to the new file at once.
    QTest::newRow("deleted and re-created") << ChunkHarm::DeletedAndRecreated << "N" << 3;
    QTest::newRow("deleted and re-created, with a checksum file")
        << ChunkHarm::DeletedAndRecreated << "Y" << 3;
    // Its bytes unchanged, its stamp too: the join goes on.
    QTest::newRow("only read meanwhile") << ChunkHarm::Touched << "N" << 0;
}

void TstConsoleSets::joinTakesOnlyTheChunksItListed()
{
    QFETCH(ChunkHarm, harm);
    QFETCH(QString, save);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3000, 1);
    write_file(dir.filePath("in"), data);
    QCOMPARE(run_tool(kSplitJoin, {"in", "1000", "B", save, "o"}, in_dir(dir.path())).exitCode, 0);

    StartedTool join(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path(), "join-listed"));
    QVERIFY(join.reached_pause_point());
    const QString victim = dir.filePath("o.002");
    const QByteArray other(1000, 'z');
    switch (harm) {
    case ChunkHarm::RewrittenInPlace:
        write_file(victim, other); // truncates and writes the same inode
        break;
    case ChunkHarm::DeletedAndRecreated:
        QVERIFY(QFile::remove(victim));
        write_file(victim, other);
        break;
    case ChunkHarm::Touched:
        QCOMPARE(read_file(victim).size(), 1000);
        break;
    }
    join.resume();
    const ToolRun r = join.finish();
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(read_file(dir.filePath("joined")), data);
        return;
    }
    QCOMPARE(r.err, QByteArray("pieceout: o.002: replaced or changed while the set was read\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
}

void TstConsoleSets::joinedFileChangedBeforeItsReadBack_data()
{
    QTest::addColumn<bool>("changed"); // a byte of the written file, before the join reads it back
    QTest::newRow("untouched") << false;
    QTest::newRow("a byte changed meanwhile") << true;
}

void TstConsoleSets::joinedFileChangedBeforeItsReadBack()
{
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3000, 2);
    write_file(dir.filePath("in"), data);
    QCOMPARE(run_tool(kSplitJoin, {"in", "1000", "B", "Y", "o"}, in_dir(dir.path())).exitCode, 0);

    StartedTool join(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path(), "join-written"));
    QVERIFY(join.reached_pause_point());
    // The joined file, not yet in place (where the file system has unnamed files, it has no name
    // at all): the regular file the tool holds open that holds the data.
    QString written;
    const QString fds = QString("/proc/%1/fd").arg(join.pid());
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (QFileInfo(fds + "/" + fd).isFile() && read_file(fds + "/" + fd) == data)
            written = fds + "/" + fd;
    QVERIFY2(!written.isEmpty(), "the tool holds no file with the joined data");
    if (changed) {
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadWrite)); // in place: no truncation
        QVERIFY(file.seek(1500));
        QCOMPARE(file.write(QByteArray(1, char(data[1500] ^ 0x20))), 1);
    }
    join.resume();
    const ToolRun r = join.finish();
    if (!changed) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(read_file(dir.filePath("joined")), data);
    } else {
        QCOMPARE(r.exitCode, 5);
        QCOMPARE(r.err, QByteArray("pieceout: joined: the joined file does not match the sums in "
                                   "o.checksum; nothing written\n"));
        QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
    }
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstConsoleSets::setNamingOneFileTwiceIsRefused_data()
{
    QTest::addColumn<QString>("link");   // o.002 becomes a link to this chunk
    QTest::addColumn<bool>("symbolic");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("symbolic link to a later chunk") << "o.003" << true << "N"
                                                    << QByteArray("o.002 and o.003 are the same file");
    QTest::newRow("hard link to a later chunk") << "o.003" << false << "N"
                                                << QByteArray("o.002 and o.003 are the same file");
    QTest::newRow("symbolic link to the first chunk") << "o.001" << true << "N"
                                                      << QByteArray("o.001 and o.002 are the same file");
    QTest::newRow("with a checksum file") << "o.003" << true << "Y"
                                          << QByteArray("o.002 and o.003 are the same file");
}

void TstConsoleSets::setNamingOneFileTwiceIsRefused()
{
    QFETCH(QString, link);
    QFETCH(bool, symbolic);
    QFETCH(QString, save);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(3000, 2));
    QCOMPARE(run_tool(kSplitJoin, {"in", "1000", "B", save, "o"}, in_dir(dir.path())).exitCode, 0);
    QVERIFY(QFile::remove(dir.filePath("o.002")));
    if (symbolic)
        QVERIFY(QFile::link(link, dir.filePath("o.002")));
    else
        QVERIFY(::link(QFile::encodeName(dir.filePath(link)).constData(),
                       QFile::encodeName(dir.filePath("o.002")).constData()) == 0);
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(says) && r.err.count('\n') == 1, r.err.constData());
    QCOMPARE(entries(dir.path()), before);
}

void TstConsoleSets::resplitAfterAKilledResplitJoins()
{
    // The issue's case: a re-split of 7 chunks into 4 killed after it moved the old first chunk
    // and the old .005 aside; the next re-split must find .006 and .007 (the join's rule: a gap
    // of up to ten numbers), name them in its question and remove them, so that the set joins.
    QTemporaryDir dir;
    const QByteArray oldData = random_bytes(14, 3), newData = random_bytes(8, 4);
    write_file(dir.filePath("old"), oldData);
    write_file(dir.filePath("new"), newData);
    QCOMPARE(run_tool(kSplitJoin, {"old", "2", "B", "N", "o"}, in_dir(dir.path())).exitCode, 0);
    QVERIFY(QFile::remove(dir.filePath("o.001")));
    QVERIFY(QFile::remove(dir.filePath("o.005")));

    const ToolRun split = run_tool(kSplitJoin, {"new", "2", "B", "Y", "o"}, answering_yes(dir.path()));
    QCOMPARE(split.exitCode, 0);
    QVERIFY2(split.err.contains("o.006 exists") && split.err.contains("o.007 exists"), split.err.constData());
    QCOMPARE(entries(dir.path()), QStringList({"new", "o.001", "o.002", "o.003", "o.004", "o.checksum", "old"}));

    const ToolRun join = run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path()));
    QCOMPARE(join.exitCode, 0);
    QCOMPARE(read_file(dir.filePath("joined")), newData);
    QCOMPARE(run_tool(kChecksum, {"--check", "o.checksum"}, in_dir(dir.path())).exitCode, 0);
}

void TstConsoleSets::checkAndJoinAgreeOnChunksPastTheSet_data()
{
    // A set of four chunks with its checksum file, and one more chunk named past it.
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("joinExit");
    QTest::addColumn<int>("checkExit");
    QTest::newRow("right after the set") << 5 << 5 << 5;
    QTest::newRow("after a gap") << 6 << 3 << 5;
    QTest::newRow("ten numbers missing") << 15 << 3 << 5;
    QTest::newRow("past the gap a join looks across") << 16 << 0 << 0;
}

void TstConsoleSets::checkAndJoinAgreeOnChunksPastTheSet()
{
    QFETCH(int, extra);
    QFETCH(int, joinExit);
    QFETCH(int, checkExit);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(4000, 5));
    QCOMPARE(run_tool(kSplitJoin, {"in", "1000", "B", "Y", "o"}, in_dir(dir.path())).exitCode, 0);
    write_file(dir.filePath(chunk("o", extra)), "stray");
    QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, joinExit);
    const ToolRun check = run_tool(kChecksum, {"--check", "o.checksum"}, in_dir(dir.path()));
    QCOMPARE(check.exitCode, checkExit);
    if (checkExit != 0)
        QVERIFY2(check.out.contains(chunk("o", extra).toUtf8() + ": NOT LISTED"), check.out.constData());
}

void TstConsoleSets::leftoversOfAKilledSplitGo_data()
{
    QTest::addColumn<QString>("later");
    QTest::newRow("by the next split") << "split";
    QTest::newRow("by a join of the set") << "join";
}

void TstConsoleSets::leftoversOfAKilledSplitGo()
{
    // A re-split killed after it moved the old files of the set aside (its first chunk and the
    // chunks past the new set) leaves them under temporary names with its lock; the next split of
    // the set, or a join of it, removes them.
    QFETCH(QString, later);
    QTemporaryDir dir;
    write_file(dir.filePath("old"), random_bytes(14, 6));
    const QByteArray newData = random_bytes(8, 7);
    write_file(dir.filePath("new"), newData);
    QCOMPARE(run_tool(kSplitJoin, {"old", "2", "B", "Y", "o"}, in_dir(dir.path())).exitCode, 0);
    // Stopped at the pause point, then killed there when its time runs out.
    const ToolRun killed = run_tool(kSplitJoin, {"new", "2", "B", "Y", "o"},
                                    answering_yes(dir.path(), "set-moved-aside", 5));
    QCOMPARE(killed.signal, SIGKILL);
    const QStringList left = leftovers(dir.path());
    // The old first chunk and .005 to .007 moved aside, and the run's lock.
    QCOMPARE(left.size(), 5);
    QCOMPARE(left.filter(QRegularExpression(R"(^\.qbx-[0-9a-f]{8}-[0-9a-f]{8}\.part$)")).size(), 4);
    QCOMPARE(left.filter(QRegularExpression(R"(^\.qbx-[0-9a-f]{8}\.run$)")).size(), 1);

    if (later == "split") {
        QCOMPARE(run_tool(kSplitJoin, {"new", "2", "B", "Y", "o"}, answering_yes(dir.path())).exitCode, 0);
        QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, 0);
        QCOMPARE(read_file(dir.filePath("joined")), newData);
    } else {
        // The set has no first chunk now: the join refuses it, and clears what the split left.
        QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, 3);
    }
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstConsoleSets::liveRunsAndOtherSetsKeepTheirFiles()
{
    // A split of 300 chunks names its finished chunks until the set is complete; stopped before
    // it puts them in place, its files are its own: a join of the set leaves them, and so does a
    // split of another set once it is killed. A join of its set after the kill removes them.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(300, 8));
    StartedTool split(kSplitJoin, {"in", "1", "B", "N", "o"}, in_dir(dir.path(), "set-moved-aside"));
    QVERIFY(split.reached_pause_point());
    const QStringList parked = leftovers(dir.path());
    QCOMPARE(parked.size(), 301); // 300 chunks and the lock

    QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, 3);
    QCOMPARE(leftovers(dir.path()), parked);
    kill(split.pid(), SIGKILL);
    split.resume();
    QCOMPARE(split.finish().signal, SIGKILL);

    QCOMPARE(run_tool(kSplitJoin, {"in", "100", "B", "N", "p"}, in_dir(dir.path())).exitCode, 0);
    QCOMPARE(leftovers(dir.path()), parked);
    QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, 3);
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstConsoleSets::outputsNotReadableByAGroupThatCouldNotReadTheInput_data()
{
    // The inputs are 640, of the test's own group or of a group made for the test ("other"); the
    // old output (when there is one) is 660 and of the other group. Every tool, every kind of
    // output: a group that could not read the inputs never may read the output. The output takes
    // the inputs' group where they share one, else loses its group's permissions.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("inputsInOther"); // else in the test's own group
    QTest::addColumn<bool>("setgidFolder"); // a new output in a set-group-ID folder of the other group
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("outputInOther"); // the output's group, where it may read
    const QStringList join{"c.001", "J"}, split{"s", "3", "B", "N", "c"}, sum{"s", "Y", "sums"},
        compare{"s", "s2", "Y", "Y"};
    QTest::newRow("join replaces") << kSplitJoin << join << "J" << false << false << 0640 << false;
    QTest::newRow("join replaces, the group may read") << kSplitJoin << join << "J" << true << false << 0640 << true;
    QTest::newRow("split replaces a chunk") << kSplitJoin << split << "c.001" << false << false << 0640 << false;
    QTest::newRow("checksum file replaced") << kChecksum << sum << "sums" << false << false << 0640 << false;
    QTest::newRow("report replaced") << kCompare << compare << "s.twinscan.txt" << false << false << 0640 << false;
    QTest::newRow("new join in a set-group-ID folder") << kSplitJoin << join << "J" << false << true << 0640 << false;
    QTest::newRow("new checksum file in a set-group-ID folder")
        << kChecksum << sum << "sums" << false << true << 0640 << false;
    QTest::newRow("new, the folder's group may read") << kSplitJoin << join << "J" << true << true << 0640 << true;
}

void TstConsoleSets::outputsNotReadableByAGroupThatCouldNotReadTheInput()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(bool, inputsInOther);
    QFETCH(bool, setgidFolder);
    QFETCH(int, mode);
    QFETCH(bool, outputInOther);
    if (!group_.made())
        QSKIP("needs root, to make a group of its own with groupadd");
    const gid_t other = group_.id();
    const gid_t inputs = inputsInOther ? other : getegid();
    QTemporaryDir top;
    const QString dir = top.filePath("d");
    QVERIFY(QDir().mkdir(dir));
    RunOptions o = answering_yes(dir);
    o.umask = 022;
    auto in = [&](const QString &name) { return dir + "/" + name; };
    auto make_input = [&](const QString &name, gid_t group) {
        QVERIFY(chmod(QFile::encodeName(in(name)).constData(), 0640) == 0);
        set_owner_group(in(name), group);
    };
    write_file(in("s"), "secret");
    write_file(in("s2"), "secret");
    make_input("s", inputs);
    make_input("s2", inputs);
    if (tool == kSplitJoin && args.first() == "c.001") { // the chunks are the inputs
        QCOMPARE(run_tool(kSplitJoin, {"s", "3", "B", "N", "c"}, in_dir(dir)).exitCode, 0);
        make_input("c.001", inputs);
        make_input("c.002", inputs);
    }
    if (setgidFolder) {
        set_owner_group(dir, other);
        QVERIFY(chmod(QFile::encodeName(dir).constData(), 02775) == 0);
    } else {
        write_file(in(output), "old");
        set_owner_group(in(output), other);
        QVERIFY(chmod(QFile::encodeName(in(output)).constData(), 0660) == 0);
    }
    const ToolRun r = run_tool(tool, args, o);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(QString::number(mode_of(in(output)), 8), QString::number(mode, 8));
    QCOMPARE(group_of(in(output)), outputInOther ? other : getegid());
}

void TstConsoleSets::reportOnInputsOfTwoGroups()
{
    // Two inputs of two groups that each only their own group may read: no group may read the
    // report, which replaces one of either group.
    if (!group_.made())
        QSKIP("needs root, to make a group of its own with groupadd");
    const gid_t other = group_.id();
    QTemporaryDir dir;
    write_file(dir.filePath("a"), "secret");
    write_file(dir.filePath("b"), "secret");
    for (const char *name : {"a", "b"})
        QVERIFY(chmod(QFile::encodeName(dir.filePath(name)).constData(), 0640) == 0);
    set_owner_group(dir.filePath("b"), other);
    const QString report = dir.filePath("a.twinscan.txt");
    write_file(report, "old");
    set_owner_group(report, other);
    QVERIFY(chmod(QFile::encodeName(report).constData(), 0664) == 0);
    const ToolRun r = run_tool(kCompare, {"a", "b", "Y", "Y"}, answering_yes(dir.path()));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(QString::number(mode_of(report), 8), QString("600"));
}

void TstConsoleSets::printedLinesReadBack_data()
{
    // `sumtally FILE N > FILE.sum` then `sumtally --check FILE.sum`, as sha256sum allows.
    QTest::addColumn<QString>("folders"); // below the test's folder, "/"-separated
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << QString() << QString("f");
    // 12 folders of 250 bytes of C1 controls (U+0085, two bytes each), each byte printed as \xNN:
    // a line of over 12,000 bytes.
    QString deep;
    for (int i = 0; i < 12; ++i)
        deep += QString(125, QChar(0x85)) + "/";
    QTest::newRow("3,020 bytes printed escaped") << deep.chopped(1) << QString(8, QChar(0x85));
}

void TstConsoleSets::printedLinesReadBack()
{
    QFETCH(QString, folders);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = folders.isEmpty() ? name : folders + "/" + name;
    QVERIFY(folders.isEmpty() || QDir(dir.path()).mkpath(folders));
    write_file(dir.filePath(path), random_bytes(1000, 9));
    const ToolRun sum = run_tool(kChecksum, {path, "N"}, in_dir(dir.path()));
    QCOMPARE(sum.exitCode, 0);
    QCOMPARE(sum.out.count('\n'), 3); // the three facts; the summary is on stderr
    QVERIFY(sum.err.contains("checked in"));
    write_file(dir.filePath("f.sum"), sum.out);
    const ToolRun check = run_tool(kChecksum, {"--check", "f.sum"}, in_dir(dir.path()));
    QVERIFY2(check.exitCode == 0, check.err.constData());
    QVERIFY(check.out.contains(": OK\n"));
}

void TstConsoleSets::checksumFileThatIsNoFile_data()
{
    // "The checksum file cannot be used" (8), for the join of a set and for --check alike;
    // only a missing one is an input that is missing (3).
    QTest::addColumn<QString>("tool");
    QTest::addColumn<ChecksumFileKind>("kind");
    QTest::addColumn<QByteArray>("says");
    for (const QString &tool : {kSplitJoin, kChecksum}) {
        const QString t = QFileInfo(tool).fileName();
        QTest::newRow(qPrintable(t + ", a FIFO")) << tool << ChecksumFileKind::Fifo
                                                 << QByteArray("o.checksum: is not a regular file");
        QTest::newRow(qPrintable(t + ", a folder")) << tool << ChecksumFileKind::Folder
                                                   << QByteArray("o.checksum: is a folder, not a file");
        QTest::newRow(qPrintable(t + ", /dev/zero")) << tool << ChecksumFileKind::DevZero
                                                    << QByteArray("o.checksum: is not a regular file");
    }
}

void TstConsoleSets::checksumFileThatIsNoFile()
{
    QFETCH(QString, tool);
    QFETCH(ChecksumFileKind, kind);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    QCOMPARE(run_tool(kSplitJoin, {"in", "5", "B", "N", "o"}, in_dir(dir.path())).exitCode, 0);
    const QByteArray sumPath = QFile::encodeName(dir.filePath("o.checksum"));
    switch (kind) {
    case ChecksumFileKind::Fifo:
        QVERIFY(mkfifo(sumPath.constData(), 0644) == 0);
        break;
    case ChecksumFileKind::Folder:
        QVERIFY(QDir(dir.path()).mkdir("o.checksum"));
        break;
    case ChecksumFileKind::DevZero:
        QVERIFY(symlink("/dev/zero", sumPath.constData()) == 0);
        break;
    }
    const QStringList args = tool == kSplitJoin ? QStringList{"o.001", "joined"}
                                                : QStringList{"--check", "o.checksum"};
    const ToolRun r = run_tool(tool, args, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 8);
    QVERIFY2(r.err.contains(says), r.err.constData());
    QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
}

void TstConsoleSets::blankLinesWithBlanksAreBlank()
{
    QTemporaryDir dir;
    write_file(dir.filePath("f"), "abcde");
    const ToolRun sum = run_tool(kChecksum, {"f", "N"}, in_dir(dir.path()));
    QCOMPARE(sum.exitCode, 0);
    write_file(dir.filePath("f.sum"), " \n" + sum.out + "\t \n  \n");
    const ToolRun check = run_tool(kChecksum, {"--check", "f.sum"}, in_dir(dir.path()));
    QVERIFY2(check.exitCode == 0, check.err.constData());
}

void TstConsoleSets::oneChunkIsNamedOnce()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "abc");
    const ToolRun r = run_tool(kSplitJoin, {"in", "1", "K", "N", "o"}, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("into 1 chunk, o.001, in "), r.out.constData());
}

void TstConsoleSets::questionShowsWithStderrRedirected()
{
    // `pieceout c.001 J 2>log` at a terminal: the question shows on the terminal (as rm -i
    // asks), and stays in the log too.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "abcdef");
    QCOMPARE(run_tool(kSplitJoin, {"in", "3", "B", "N", "c"}, in_dir(dir.path())).exitCode, 0);
    write_file(dir.filePath("J"), "old");
    const TtyRun r = run_with_stderr_elsewhere(kSplitJoin, {"c.001", "J"}, dir.path(), "y");
    QVERIFY2(r.terminal.contains("pieceout: J exists\r\npieceout: replace it? [y/N] "), r.terminal.constData());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains("pieceout: replace it? [y/N] "));
    QCOMPARE(read_file(dir.filePath("J")), QByteArray("abcdef"));
}

void TstConsoleSets::closedStdoutWithoutOutputs()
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

void TstConsoleSets::joinTimeCountsTheWholeRun()
{
    // The join's time (and so its rate) runs from its start: stopped for a second after listing
    // its chunks, before it checks them, it reports at least that second.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(3000, 10));
    QCOMPARE(run_tool(kSplitJoin, {"in", "1000", "B", "Y", "o"}, in_dir(dir.path())).exitCode, 0);
    StartedTool join(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path(), "join-listed"));
    QVERIFY(join.reached_pause_point());
    QThread::msleep(1200);
    join.resume();
    const ToolRun r = join.finish();
    QCOMPARE(r.exitCode, 0);
    const QRegularExpressionMatch m = QRegularExpression(R"( in (\d+\.\d\d) s )").match(QString::fromUtf8(r.out));
    QVERIFY2(m.hasMatch(), r.out.constData());
    QVERIFY2(m.captured(1).toDouble() >= 1.0, r.out.constData());
}

void TstConsoleSets::lowMemoryFallsBackToOneReader_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args"); // "<n>": a fresh output name for each try
    QTest::addColumn<QByteArray>("says");  // the start of what it prints when done
    QTest::newRow("checksum") << kChecksum << QStringList{"big", "N"} << QByteArray("SIZE (big) = 83886080\n");
    QTest::newRow("split with sums") << kSplitJoin << QStringList{"big", "10", "M", "Y", "p<n>"}
                                     << QByteArray("pieceout: split big (80.0 MiB) into 8 chunks");
}

void TstConsoleSets::lowMemoryFallsBackToOneReader()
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

QTEST_GUILESS_MAIN(TstConsoleSets)
#include "tst_console_sets.moc"
