// The file handling every console tool shares (console/files, console/outputs), run as
// processes: inputs that cannot be read, outputs that never take an input's place, need a yes
// (typed, or --yes) to replace a file, leave nothing behind on failure or a kill, take long names,
// and are no more readable than their inputs; the leftovers of killed runs; the chunks that count
// as a set's; paths past PATH_MAX.
#include "tests/console/expected_outputs.h"
#include "tests/console/own_group.h"
#include "tests/console/reference_sums.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/temporary_files.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <climits>
#include <csignal>
#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

void make_fifo(const QString &path) { QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0); }

// Polls `done` every millisecond until it holds; false when it did not within timeoutMs.
bool wait_until(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::usleep(1000);
    }
    return true;
}

// Does the tool hold a file of `dir` open, other than `input`?
bool holds_file_in(pid_t pid, const QString &dir, const QString &input)
{
    const QString prefix = QFileInfo(dir).canonicalFilePath() + "/";
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = readlink(QFile::encodeName(fds + "/" + fd).constData(), target, sizeof target);
        const QString link = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
        if (link.startsWith(prefix) && link != prefix + input)
            return true;
    }
    return false;
}

void set_owner_group(const QString &path, gid_t gid)
{
    QVERIFY(chown(QFile::encodeName(path).constData(), uid_t(-1), gid) == 0);
}

// What each tool can run on: "in" and "other", alike, and "in" split as in.001 and in.002.
void write_inputs_of_every_tool(const QString &dir)
{
    write_file(dir + "/in", "0123456789");
    write_file(dir + "/other", "0123456789");
    write_file(dir + "/in.001", "01234");
    write_file(dir + "/in.002", "56789");
}

gid_t group_of(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// A folder `depth` levels of 200-byte names deep below `top`, made and removed a level at a time:
// its path is longer than PATH_MAX, which no call takes whole.
class DeepFolder {
public:
    DeepFolder(const QString &top, int depth) : top_(QFile::encodeName(top)), depth_(depth)
    {
        int fd = open(top_.constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth_ && fd >= 0; ++i) {
            mkdirat(fd, level().constData(), 0755);
            const int next = openat(fd, level().constData(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        fd_ = fd;
    }
    ~DeepFolder()
    {
        if (fd_ >= 0)
            close(fd_);
        remove_below(open(top_.constData(), O_RDONLY | O_DIRECTORY));
    }
    bool ok() const { return fd_ >= 0; }
    // The folder's path as the test names it (longer than PATH_MAX).
    QString path() const
    {
        QString p = QFile::decodeName(top_);
        for (int i = 0; i < depth_; ++i)
            p += "/" + QFile::decodeName(level());
        return p;
    }
    void write(const char *name, const QByteArray &data) const
    {
        const int fd = openat(fd_, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        close(fd);
    }
    QByteArray read(const char *name) const
    {
        const int fd = openat(fd_, name, O_RDONLY);
        QByteArray data(1 << 16, '\0');
        const ssize_t n = fd >= 0 ? ::read(fd, data.data(), size_t(data.size())) : -1;
        if (fd >= 0)
            close(fd);
        return n >= 0 ? data.left(qsizetype(n)) : QByteArray("<missing>");
    }
    static QByteArray level() { return QByteArray(200, 'd'); }

private:
    // Everything below the open folder fd, a folder at a time; closes fd.
    static void remove_below(int fd)
    {
        if (fd < 0)
            return;
        if (DIR *d = fdopendir(dup(fd))) {
            while (dirent *e = readdir(d)) {
                if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                    continue;
                if (e->d_type == DT_DIR) {
                    remove_below(openat(fd, e->d_name, O_RDONLY | O_DIRECTORY));
                    unlinkat(fd, e->d_name, AT_REMOVEDIR);
                } else {
                    unlinkat(fd, e->d_name, 0);
                }
            }
            closedir(d);
        }
        close(fd);
    }
    QByteArray top_;
    int depth_;
    int fd_ = -1;
};

} // namespace

class TstFilesTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void unusableInputs_data();
    void unusableInputs();
    void inputsAreNeverOutputs_data();
    void inputsAreNeverOutputs();
    void existingOutputNeedsAYes_data();
    void existingOutputNeedsAYes();
    void yesKeepsTheRefusalsBeforeTheQuestion_data();
    void yesKeepsTheRefusalsBeforeTheQuestion();
    void diskFullLeavesNothing_data();
    void diskFullLeavesNothing();
    void fullFilesystemLeavesNothing();
    void longNamesWork_data();
    void longNamesWork();
    void outputsNoMoreReadableThanInputs_data();
    void outputsNoMoreReadableThanInputs();
    void killedLeavesNothing();
    void checksumFileOfAnInputPastPathMax_data();
    void checksumFileOfAnInputPastPathMax();
    void replacedOutputKeepsItsModeAndGroup_data();
    void replacedOutputKeepsItsModeAndGroup();
    void oddNames();
    void filesOver4GiB();
    void checkAndJoinAgreeOnChunksPastTheSet_data();
    void checkAndJoinAgreeOnChunksPastTheSet();
    void leftoversOfAKilledSplitGo_data();
    void leftoversOfAKilledSplitGo();
    void liveRunsAndOtherSetsKeepTheirFiles();
    void outputsNotReadableByAGroupThatCouldNotReadTheInput_data();
    void outputsNotReadableByAGroupThatCouldNotReadTheInput();
    void reportOnInputsOfTwoGroups();
    void specialFilesAsOutputsAreRefused_data();
    void specialFilesAsOutputsAreRefused();
    void linkAsOutputIsReplacedNotWrittenThrough();
    void cleanUpTakesOnlyTheToolsOwnNames();

private:
    OwnGroup group_; // a second group for the group cases (made as root), removed at the end
};

void TstFilesTools::initTestCase()
{
    QVERIFY2(QFileInfo(kSplitJoin).isExecutable(), qPrintable(kSplitJoin));
    group_.make();
}

void TstFilesTools::cleanupTestCase()
{
    group_.remove();
}

void TstFilesTools::unusableInputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("split missing input") << kSplitJoin << QStringList{"nope", "1", "K", "Y", "out"}
                                         << "nope: No such file";
    QTest::newRow("split a folder") << kSplitJoin << QStringList{"sub", "1", "K", "Y", "out"}
                                    << "sub: is a folder";
    QTest::newRow("join missing") << kSplitJoin << QStringList{"nope.001", "out"} << "nope.001: No such";
    QTest::newRow("join a folder") << kSplitJoin << QStringList{"sub.001", "out"} << "sub.001: is a folder";
    QTest::newRow("compare missing second") << kCompare << QStringList{"a", "nope", "Y", "Y"}
                                            << "nope: No such file";
    QTest::newRow("compare a folder") << kCompare << QStringList{"sub", "a", "N", "N"}
                                      << "sub: is a folder";
    QTest::newRow("checksum missing") << kChecksum << QStringList{"nope", "Y", "out"}
                                      << "nope: No such file";
    QTest::newRow("checksum a folder") << kChecksum << QStringList{"sub", "N"} << "sub: is a folder";
    // A FIFO is refused at once instead of waiting for a writer.
    QTest::newRow("split a FIFO") << kSplitJoin << QStringList{"fifo", "1", "K", "Y", "out"}
                                  << "fifo: is not a regular file";
    QTest::newRow("join a FIFO chunk") << kSplitJoin << QStringList{"f.001", "out"}
                                       << "f.002: is not a regular file";
    QTest::newRow("compare a FIFO") << kCompare << QStringList{"fifo", "a", "Y", "N"}
                                    << "fifo: is not a regular file";
    QTest::newRow("compare with a FIFO") << kCompare << QStringList{"a", "fifo", "N", "Y"}
                                         << "fifo: is not a regular file";
    QTest::newRow("checksum a FIFO") << kChecksum << QStringList{"fifo", "N"}
                                     << "fifo: is not a regular file";
    // Pseudo-files report a size of 0 yet give data: refused, never summed as empty.
    QTest::newRow("checksum a pseudo-file") << kChecksum << QStringList{"/proc/self/status", "N"}
                                            << "/proc/self/status: reports a size of 0 but holds data";
    QTest::newRow("split a pseudo-file") << kSplitJoin << QStringList{"/proc/self/status", "1", "K", "N", "out"}
                                         << "/proc/self/status: reports a size of 0";
    QTest::newRow("compare a pseudo-file") << kCompare << QStringList{"a", "/proc/self/status", "Y", "N"}
                                           << "/proc/self/status: reports a size of 0";
}

void TstFilesTools::unusableInputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(QDir(dir.path()).mkdir("sub.001"));
    write_file(dir.filePath("a"), "abc");
    make_fifo(dir.filePath("fifo"));
    write_file(dir.filePath("f.001"), "abc");
    make_fifo(dir.filePath("f.002"));
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.signal, 0);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(read_file(dir.filePath("a")), QByteArray("abc"));
}

void TstFilesTools::inputsAreNeverOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("split onto the input's name") << kSplitJoin << QStringList{"x.001", "2", "B", "N", "x"};
    QTest::newRow("split checksum onto the input")
        << kSplitJoin << QStringList{"x.checksum", "2", "B", "Y", "x"};
    QTest::newRow("split stale chunk is the input") << kSplitJoin
                                                    << QStringList{"x.003", "100", "B", "N", "x"};
    // The checksum file names the input beside the chunks by its file name: one named like a
    // chunk of the set could not be told from the chunks.
    QTest::newRow("split of an input named like a chunk") << kSplitJoin
                                                          << QStringList{"x.099", "100", "B", "Y", "x"};
    QTest::newRow("join onto a chunk") << kSplitJoin << QStringList{"x.001", "x.002"};
    QTest::newRow("join onto a chunk via a link") << kSplitJoin << QStringList{"x.001", "link"};
    QTest::newRow("join onto the checksum file") << kSplitJoin << QStringList{"x.001", "x.checksum"};
    // Named like a later chunk of its own set, the output would be taken in by the next join.
    QTest::newRow("join onto the next chunk's name") << kSplitJoin << QStringList{"x.001", "x.004"};
    QTest::newRow("join onto a far chunk's name") << kSplitJoin << QStringList{"x.001", "./x.1000"};
    QTest::newRow("join onto the next chunk, absolute") << kSplitJoin << QStringList{"x.001", "<dir>/x.004"};
    QTest::newRow("join onto the checksum file through another path")
        << kSplitJoin << QStringList{"x.001", "sub/../x.checksum"};
    QTest::newRow("checksum onto the input") << kChecksum << QStringList{"x.001", "Y", "x.001"};
    QTest::newRow("report onto the other file")
        << kCompare << QStringList{"x.001", report_of("x.001"), "Y", "Y"};
    QTest::newRow("report onto the input via a link") << kCompare << QStringList{"x.003", "x.001", "Y", "Y"};
}

void TstFilesTools::inputsAreNeverOutputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // x.099 is far enough from x.003 not to be a gap in the set.
    const QStringList files{"x.001", "x.002", "x.003", "x.checksum", report_of("x.001"), "x.099"};
    for (const QString &name : files)
        write_file(dir.filePath(name), name.toUtf8() + " content");
    QVERIFY(QFile::link(dir.filePath("x.002"), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("x.003"), dir.filePath(report_of("x.003"))));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QStringList before = entries(dir.path());
    for (QString &a : args)
        a.replace("<dir>", dir.path());
    // Even a yes does not help: typed, or as --yes without a terminal.
    for (const bool typed : {true, false}) {
        const ToolRun r = typed ? run_tool(tool, args, {dir.path(), 0, true, "y"})
                                : run_tool(tool, QStringList{"--yes"} + args, {dir.path()});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(entries(dir.path()), before);
        for (const QString &name : files)
            QCOMPARE(read_file(dir.filePath(name)), name.toUtf8() + " content");
    }
}

void TstFilesTools::existingOutputNeedsAYes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("replacement"); // what the output holds once replaced
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("replaced");
    // The folder holds "in" and "other", both "0123456789", and "in" as two chunks.
    struct Output {
        QString tool;
        QStringList args;
        QString output;
        QByteArray replacement;
    };
    const QList<Output> outputs{
        {kSplitJoin, {"in.001", "joined"}, "joined", "0123456789"},
        {kChecksum, {"in", "Y", "sums"}, "sums", checksum_lines("in", "0123456789")},
        {kCompare, {"in", "other", "Y", "Y"}, report_of("in"), identical_report("in", "other", 10)},
    };
    for (const Output &o : outputs) {
        const QString t = QFileInfo(o.tool).fileName();
        auto row = [&](const char *what, bool terminal, const QByteArray &answer, bool replaced,
                       const QStringList &options = {}) {
            QTest::newRow(qPrintable(t + " " + what))
                << o.tool << options + o.args << o.output << o.replacement << terminal << answer << replaced;
        };
        row("no terminal", false, QByteArray(), false);
        row("answer n", true, "n", false);
        row("answer empty", true, " ", false);
        row("answer y", true, "y", true);
        row("answer yEs", true, " yEs", true);
        row("answer yes please", true, "yes please", false);
        // As a typed yes, also where there is nobody to ask.
        row("--yes, no terminal", false, QByteArray(), true, {"--yes"});
        row("--yes on a terminal, not asked", true, "n", true, {"--yes", "--quiet"});
    }
}

void TstFilesTools::existingOutputNeedsAYes()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    write_inputs_of_every_tool(dir.path());
    write_file(dir.filePath(output), "old");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, terminal, answer});
    QCOMPARE(entries(dir.path()), before);
    if (replaced) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(read_file(dir.filePath(output)), replacement);
    } else {
        QCOMPARE(r.exitCode, 6);
        QCOMPARE(read_file(dir.filePath(output)), QByteArray("old"));
        QVERIFY2(r.err.contains(terminal ? "not replaced" : "no terminal to ask"), r.err.constData());
    }
    if (terminal)
        QCOMPARE(r.err.contains("[y/N]"), !args.contains("--yes"));
}

void TstFilesTools::yesKeepsTheRefusalsBeforeTheQuestion_data()
{
    // What is refused before the [y/N] question is refused with --yes too, before anything is
    // written (an input or a member of the set: inputsAreNeverOutputs).
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString tooLong(256, 'n');
    QTest::newRow("checksum file, a folder") << kChecksum << QStringList{"in", "Y", "sub"} << 4
                                             << "sub: is a folder";
    QTest::newRow("chunks named as a folder") << kSplitJoin << QStringList{"in", "4", "B", "N", "sub"} << 4
                                              << "sub: is a folder";
    QTest::newRow("joined file, a folder") << kSplitJoin << QStringList{"in.001", "sub"} << 4
                                           << "sub: is a folder";
    QTest::newRow("joined file, a name too long") << kSplitJoin << QStringList{"in.001", tooLong} << 4
                                                  << ": File name too long";
    QTest::newRow("checksum file, a name too long") << kChecksum << QStringList{"in", "Y", tooLong} << 4
                                                    << ": File name too long";
}

void TstFilesTools::yesKeepsTheRefusalsBeforeTheQuestion()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    write_inputs_of_every_tool(dir.path());
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    write_file(dir.filePath("sub/kept"), "kept");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, QStringList{"--yes"} + args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(entries(dir.filePath("sub")), QStringList{"kept"});
}

void TstFilesTools::diskFullLeavesNothing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("split, first chunk") << kSplitJoin << QStringList{"in", "2", "M", "Y", "in"} << "in.001";
    QTest::newRow("split, checksum file") << kSplitJoin << QStringList{"small", "100", "B", "Y", "small"}
                                          << "small.checksum";
    QTest::newRow("join") << kSplitJoin << QStringList{"part.001", "joined"} << "joined";
    QTest::newRow("checksum file") << kChecksum
                                   << QStringList{"an input with a name long enough", "Y", "sums"} << "sums";
    QTest::newRow("report") << kCompare << QStringList{"small", "in", "N", "Y"} << report_of("small");
}

void TstFilesTools::diskFullLeavesNothing()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3 << 20, 1);
    write_file(dir.filePath("in"), data);
    write_file(dir.filePath("part.001"), data.left(1 << 20));
    write_file(dir.filePath("part.002"), data.mid(1 << 20));
    write_file(dir.filePath("small"), data.left(300));
    write_file(dir.filePath("an input with a name long enough"), data.left(300));
    const QStringList before = entries(dir.path());
    // A file size limit makes every write past it fail with EFBIG, as a full disk would; the
    // chunks of "small" fit in 100 bytes, its checksum file does not.
    const off_t limit = named == "sums" || named.startsWith("small") ? 100 : off_t(1) << 20;
    // Under a file size limit writes past it raise SIGXFSZ, which kills by default: the tools
    // turn it into the error above and clean up.
    const ToolRun r = run_tool(tool, args, {dir.path(), limit});
    QCOMPARE(r.signal, 0);
    QCOMPARE(r.exitCode, 4);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(named.toUtf8() + ": File too large"), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(read_file(dir.filePath("in")), data);
}

void TstFilesTools::fullFilesystemLeavesNothing()
{
    // A real full disk: a 2 MiB tmpfs fills up during the third chunk of 700 KiB.
    QTemporaryDir dir;
    const QString mnt = dir.filePath("small");
    QVERIFY(QDir(dir.path()).mkdir("small"));
    const QByteArray mntPath = QFile::encodeName(mnt);
    const ToolRun mount = run_tool("/bin/mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", mnt});
    if (mount.exitCode != 0)
        QSKIP("mounting a small tmpfs needs root");
    auto unmount = qScopeGuard([&] { run_tool("/bin/umount", {mnt}); });
    const QByteArray data = random_bytes(3 << 20, 3);
    write_file(dir.filePath("in"), data);
    const ToolRun r = run_tool(kSplitJoin, {"in", "700", "K", "Y", "small/in"}, {dir.path()});
    QCOMPARE(r.exitCode, 4);
    // Two threads copy chunks side by side, each taking the next chunk when done: on a busy
    // machine one can be held up inside the first while the other writes the second and the third,
    // so any of the first four may be the one that finds the disk full.
    QVERIFY2(QString::fromUtf8(r.err).contains(QRegularExpression("small/in\\.00[1234]: No space left on device\n$")),
             r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(entries(mnt), QStringList());
    QCOMPARE(read_file(dir.filePath("in")), data);
}

void TstFilesTools::oddNames()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QString::fromUtf8("my \"odd\" 'name' (ü, Å, 名).bin"));
    const QByteArray data = random_bytes(10001, 5);
    QVERIFY(make_set(dir.path(), input, data, "4", "K", "Y"));
    QVERIFY(QFile::rename(input, input + ".orig"));
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), chunk(input, 1)}).exitCode, 0);
    QCOMPARE(read_file(input), data);
    const ToolRun same = run_tool(kCompare, {input, input + ".orig", "Y", "N"});
    QCOMPARE(same.exitCode, 0);
    const ToolRun sums = run_tool(kChecksum, {input, "Y", input + ".check"});
    QCOMPARE(sums.exitCode, 0);
    QVERIFY(read_file(input + ".check").contains(QFileInfo(input).fileName().toUtf8()));
}

void TstFilesTools::filesOver4GiB()
{
    // Sparse files: quick to make, yet every offset and length passes 32 bits.
    QTemporaryDir dir;
    const qint64 hole = (qint64(4) << 30) + 4097; // odd, so the tail starts mid-word
    const QByteArray tail("abcde");
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    for (const QString &path : {a, b}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.seek(hole));
        QCOMPARE(f.write(path == a ? tail : QByteArray("abXde")), tail.size());
    }
    const ToolRun sums = run_tool(kChecksum, {a, "N"});
    QCOMPARE(sums.exitCode, 0);
    const uLong zerosAdler = uLong((hole % 65521) << 16 | 1); // zeros keep s1 = 1, s2 += s1
    const uint32_t adler = uint32_t(adler32(zerosAdler, reinterpret_cast<const Bytef *>(tail.data()),
                                            uInt(tail.size())));
    const uint32_t fletcher = reference_fletcher32(QByteArray(1, '\0') + tail); // zero words add nothing
    const QByteArray expected = "SIZE (" + a.toUtf8() + ") = " + QByteArray::number(hole + 5) +
                                "\nADLER32 (" + a.toUtf8() + ") = " +
                                QByteArray::fromStdString(quarnel::hex8(adler)) + "\nFLETCHER32 (" +
                                a.toUtf8() + ") = " + QByteArray::fromStdString(quarnel::hex8(fletcher));
    QVERIFY2(sums.out.startsWith(expected), sums.out.constData());

    const ToolRun cmp = run_tool(kCompare, {a, b, "Y", "N"});
    QCOMPARE(cmp.exitCode, 1);
    QVERIFY2(cmp.out.contains("first difference at offset " + QByteArray::number(hole + 2) +
                              " (0x100001003): 0x63 in the first file, 0x58 in the second"),
             cmp.out.constData());
    QVERIFY(cmp.out.contains("differing bytes: 1 of the " + QByteArray::number(hole + 5)));
}

void TstFilesTools::longNamesWork_data()
{
    // 255 bytes is the longest name ext4, tmpfs and most others take; every output of that
    // length must work, whatever the temporary file is called.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QByteArray>("first"); // what the first output holds
    const QString n251(251, 'n'), n246(246, 'c'), n255(255, 'o');
    const QString report(255 - report_of("").size(), 'r'); // its report's name takes 255 bytes
    QTest::newRow("split, chunks of 255 bytes") << kSplitJoin << QStringList{"in", "4", "B", "N", n251}
                                                << QStringList{n251 + ".001", n251 + ".003"}
                                                << QByteArray("0123");
    QTest::newRow("split, checksum file of 255 bytes")
        << kSplitJoin << QStringList{"in", "4", "B", "Y", n246}
        << QStringList{n246 + ".001", n246 + ".003", n246 + ".checksum"} << QByteArray("0123");
    QTest::newRow("join into 255 bytes") << kSplitJoin << QStringList{"j.001", n255} << QStringList{n255}
                                         << QByteArray("0123456789");
    QTest::newRow("checksum file of 255 bytes") << kChecksum << QStringList{"in", "Y", n255}
                                                << QStringList{n255}
                                                << checksum_lines("in", "0123456789");
    QTest::newRow("report of 255 bytes") << kCompare << QStringList{report, "in", "Y", "Y"}
                                         << QStringList{report_of(report)}
                                         << identical_report(report, "in", 10);
}

void TstFilesTools::longNamesWork()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QStringList, outputs);
    QFETCH(QByteArray, first);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath(QString(255 - report_of("").size(), 'r')), "0123456789");
    write_file(dir.filePath("j.001"), "01234");
    write_file(dir.filePath("j.002"), "56789");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    for (const QString &o : outputs)
        QVERIFY2(QFile::exists(dir.filePath(o)), qPrintable(o));
    for (const QString &e : entries(dir.path()))
        QVERIFY2(before.contains(e) || !e.startsWith('.'), qPrintable(e));
    QCOMPARE(read_file(dir.filePath(outputs[0])), first);
}

void TstFilesTools::outputsNoMoreReadableThanInputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("inputMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("outputMode");
    QTest::newRow("split of a private file") << kSplitJoin << QStringList{"in", "4", "B", "Y", "in"}
                                             << 0600 << 022 << 0600;
    QTest::newRow("split, umask on top") << kSplitJoin << QStringList{"in", "4", "B", "Y", "in"} << 0664
                                         << 027 << 0640;
    QTest::newRow("split of a read-only file") << kSplitJoin << QStringList{"in", "4", "B", "N", "in"}
                                               << 0444 << 022 << 0444;
    QTest::newRow("split, no execute bits") << kSplitJoin << QStringList{"in", "4", "B", "N", "in"} << 0755
                                            << 022 << 0644;
    QTest::newRow("join of private chunks") << kSplitJoin << QStringList{"part.001", "joined"} << 0600
                                            << 022 << 0600;
    QTest::newRow("checksum of a private file") << kChecksum << QStringList{"in", "Y", "sums"} << 0600
                                                << 022 << 0600;
    QTest::newRow("report on a private file") << kCompare << QStringList{"other", "in", "Y", "Y"}
                                              << 0600 << 022 << 0600;
}

void TstFilesTools::outputsNoMoreReadableThanInputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, inputMode);
    QFETCH(int, umask);
    QFETCH(int, outputMode);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("other"), "0123456789");
    write_file(dir.filePath("part.001"), "01234");
    write_file(dir.filePath("part.002"), "56789");
    for (const char *name : {"in", "part.001", "part.002"})
        QVERIFY(chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(inputMode)) == 0);
    QVERIFY(chmod(QFile::encodeName(dir.filePath("other")).constData(), 0644) == 0);
    const QStringList before = entries(dir.path());
    RunOptions options{dir.path()};
    options.umask = umask;
    const ToolRun r = run_tool(tool, args, options);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    int made = 0;
    for (const QString &e : entries(dir.path()))
        if (!before.contains(e)) {
            ++made;
            QCOMPARE(QString::number(mode_of(dir.filePath(e)), 8), QString::number(outputMode, 8));
        }
    QVERIFY(made > 0);
}

void TstFilesTools::killedLeavesNothing()
{
    // An output is an unnamed file until it is complete: even a kill -9 leaves nothing. The
    // checksum tool creates its output before reading; a sparse input of 256 GiB keeps it reading
    // for minutes, so it is certainly killed at work.
    QTemporaryDir dir;
    write_file(dir.filePath("big"), "");
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(256) << 30));
    const QStringList before = entries(dir.path());
    StartedTool sum(kChecksum, {"big", "Y", "sums"}, {dir.path()});
    QVERIFY(wait_until([&] { return holds_file_in(sum.pid(), dir.path(), "big"); }, 60000));
    kill(sum.pid(), SIGKILL);
    QCOMPARE(sum.finish().signal, SIGKILL);
    QCOMPARE(entries(dir.path()), before);
}

void TstFilesTools::checksumFileOfAnInputPastPathMax_data()
{
    // Run from inside a folder whose path is longer than PATH_MAX, on orig.bin there.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sums");        // the checksum file, from the deep folder
    QTest::addColumn<QByteArray>("firstLine"); // "": refused
    QTest::addColumn<QString>("checked");     // the line --check gives the input
    const QByteArray level = DeepFolder::level();
    QTest::newRow("split, checksum file beside") << kSplitJoin << QStringList{"orig.bin", "1", "K", "Y", "orig.bin"}
                                                 << "orig.bin.checksum" << QByteArray("SIZE (orig.bin) = 3000")
                                                 << "orig.bin: OK";
    QTest::newRow("split, checksum file a folder up")
        << kSplitJoin << QStringList{"orig.bin", "1", "K", "Y", "../part"} << "../part.checksum"
        << QByteArray("SIZE (orig.bin) = 3000") << "orig.bin: NOT HERE";
    QTest::newRow("checksum, saved beside") << kChecksum << QStringList{"orig.bin", "Y", "sums"} << "sums"
                                            << QByteArray("SIZE (orig.bin) = 3000") << "orig.bin: OK";
    QTest::newRow("checksum, saved in a sub folder") << kChecksum << QStringList{"orig.bin", "Y", "sub/sums"}
                                                     << "sub/sums" << QByteArray("SIZE (../orig.bin) = 3000")
                                                     << "../orig.bin: OK";
    // From the folder above, the input's path would have to pass through the deep folder's
    // name: a name is only written when reading it finds the file.
    QTest::newRow("checksum, saved a folder up") << kChecksum << QStringList{"orig.bin", "Y", "../sums"}
                                                 << "../sums" << QByteArray() << "";
}

void TstFilesTools::checksumFileOfAnInputPastPathMax()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, sums);
    QFETCH(QByteArray, firstLine);
    QFETCH(QString, checked);
    QTemporaryDir dir;
    const DeepFolder deep(dir.path(), 22);
    QVERIFY(deep.ok());
    QVERIFY(deep.path().size() > PATH_MAX);
    deep.write("orig.bin", random_bytes(3000, 15));
    // A sub folder of the deep one, for the row that saves there.
    const QString deepPath = deep.path();
    QCOMPARE(run_tool("/bin/mkdir", {"sub"}, {deepPath}).exitCode, 0);

    const ToolRun r = run_tool(tool, args, {deepPath});
    if (firstLine.isEmpty()) {
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.contains("orig.bin: cannot be named from the folder of ../sums"), r.err.constData());
        QVERIFY(deep.read("../sums") == "<missing>");
        return;
    }
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(deep.read(sums.toUtf8().constData()).startsWith(firstLine + "\n"),
             deep.read(sums.toUtf8().constData()).constData());
    const ToolRun check = run_tool(kChecksum, {"--check", sums}, {deepPath});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.startsWith(checked.toUtf8()), check.out.constData());
}

void TstFilesTools::replacedOutputKeepsItsModeAndGroup_data()
{
    // The folder holds "in" and "other" (equal), "in" as two chunks, and the old output, made by
    // the test with oldMode and another group than the user's own.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("inputMode");
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<int>("mode"); // of the output after the yes
    const struct {
        QString tool;
        QStringList args;
        QString output;
    } outputs[]{
        {kChecksum, {"in", "Y", "sums"}, "sums"},
        {kSplitJoin, {"in.001", "joined"}, "joined"},
        {kCompare, {"in", "other", "Y", "Y"}, report_of("in")},
        {kSplitJoin, {"in", "5", "B", "Y", "in"}, "in.checksum"},
    };
    for (const auto &o : outputs) {
        const QString t = QFileInfo(o.tool).fileName() + " " + o.output;
        QTest::newRow(qPrintable(t + ", private file kept private"))
            << o.tool << o.args << o.output << 0644 << 0600 << 0600;
        QTest::newRow(qPrintable(t + ", group may read"))
            << o.tool << o.args << o.output << 0644 << 0640 << 0640;
        QTest::newRow(qPrintable(t + ", never more open than the input"))
            << o.tool << o.args << o.output << 0600 << 0644 << 0600;
    }
}

void TstFilesTools::replacedOutputKeepsItsModeAndGroup()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(int, inputMode);
    QFETCH(int, oldMode);
    QFETCH(int, mode);
    QTemporaryDir dir;
    write_inputs_of_every_tool(dir.path());
    write_file(dir.filePath(output), "old");
    for (const char *name : {"in", "other", "in.001", "in.002"})
        QVERIFY(chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(inputMode)) == 0);
    const QByteArray old = QFile::encodeName(dir.filePath(output));
    QVERIFY(chmod(old.constData(), mode_t(oldMode)) == 0);
    // Another group than the user's own: the test's own group (as root), else one the user
    // belongs to.
    gid_t group = group_.made() ? group_.id() : getgid();
    if (!group_.made()) {
        gid_t groups[64];
        const int count = getgroups(64, groups);
        for (int i = 0; i < count; ++i)
            if (groups[i] != getgid())
                group = groups[i];
    }
    const bool otherGroup = group != getgid() && group != gid_t(-1);
    if (otherGroup)
        QVERIFY(chown(old.constData(), uid_t(-1), group) == 0);

    RunOptions options{dir.path(), 0, true, "y"};
    options.umask = 022;
    const ToolRun r = run_tool(tool, args, options);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(read_file(dir.filePath(output)) != "old");
    QCOMPARE(QString::number(mode_of(dir.filePath(output)), 8), QString::number(mode, 8));
    struct stat st {};
    QCOMPARE(stat(old.constData(), &st), 0);
    if (!otherGroup)
        QSKIP("the permissions are kept; the group case needs root (to make a group) or a second group");
    QCOMPARE(st.st_gid, group);
}

void TstFilesTools::checkAndJoinAgreeOnChunksPastTheSet_data()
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

void TstFilesTools::checkAndJoinAgreeOnChunksPastTheSet()
{
    QFETCH(int, extra);
    QFETCH(int, joinExit);
    QFETCH(int, checkExit);
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "in", random_bytes(4000, 5), "1000", "B", "Y", "o"));
    write_file(dir.filePath(chunk("o", extra)), "stray");
    QCOMPARE(run_tool(kSplitJoin, {"o.001", "joined"}, in_dir(dir.path())).exitCode, joinExit);
    const ToolRun check = run_tool(kChecksum, {"--check", "o.checksum"}, in_dir(dir.path()));
    QCOMPARE(check.exitCode, checkExit);
    if (checkExit != 0)
        QVERIFY2(check.out.contains(chunk("o", extra).toUtf8() + ": NOT LISTED"), check.out.constData());
}

void TstFilesTools::leftoversOfAKilledSplitGo_data()
{
    QTest::addColumn<QString>("later");
    QTest::newRow("by the next split") << "split";
    QTest::newRow("by a join of the set") << "join";
}

void TstFilesTools::leftoversOfAKilledSplitGo()
{
    // A re-split killed after it moved the old files of the set aside (its first chunk and the
    // chunks past the new set) leaves them under temporary names with its lock; the next split of
    // the set, or a join of it, removes them.
    QFETCH(QString, later);
    QTemporaryDir dir;
    const QByteArray newData = random_bytes(8, 7);
    write_file(dir.filePath("new"), newData);
    QVERIFY(make_set(dir.path(), "old", random_bytes(14, 6), "2", "B", "Y", "o"));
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

void TstFilesTools::liveRunsAndOtherSetsKeepTheirFiles()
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

void TstFilesTools::outputsNotReadableByAGroupThatCouldNotReadTheInput_data()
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
    QTest::newRow("report replaced") << kCompare << compare << report_of("s") << false << false << 0640 << false;
    QTest::newRow("new join in a set-group-ID folder") << kSplitJoin << join << "J" << false << true << 0640 << false;
    QTest::newRow("new checksum file in a set-group-ID folder")
        << kChecksum << sum << "sums" << false << true << 0640 << false;
    QTest::newRow("new, the folder's group may read") << kSplitJoin << join << "J" << true << true << 0640 << true;
}

void TstFilesTools::outputsNotReadableByAGroupThatCouldNotReadTheInput()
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

void TstFilesTools::reportOnInputsOfTwoGroups()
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
    const QString report = dir.filePath(report_of("a"));
    write_file(report, "old");
    set_owner_group(report, other);
    QVERIFY(chmod(QFile::encodeName(report).constData(), 0664) == 0);
    const ToolRun r = run_tool(kCompare, {"a", "b", "Y", "Y"}, answering_yes(dir.path()));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(QString::number(mode_of(report), 8), QString("600"));
}

namespace {

// What a test puts at an output's name: a file that is no regular file.
enum class Special { Fifo, LinkToDevNull, DevNullItself };

} // namespace

Q_DECLARE_METATYPE(Special)

void TstFilesTools::specialFilesAsOutputsAreRefused_data()
{
    // Every output of every tool, as a FIFO or a device: refused (4) before anything is asked,
    // and left as it was, even when the answer would be yes.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Special>("special");
    const struct {
        QString tool, what;
        QStringList args;
        QString output;
    } outputs[]{
        {kSplitJoin, "a chunk", {"in", "5", "B", "Y", "out"}, "out.002"},
        {kSplitJoin, "a split's checksum file", {"in", "5", "B", "Y", "out"}, "out.checksum"},
        {kSplitJoin, "the joined file", {"in.001", "joined"}, "joined"},
        {kChecksum, "the saved sums", {"in", "Y", "sums"}, "sums"},
        {kCompare, "the report", {"in", "other", "Y", "Y"}, report_of("in")},
    };
    for (const auto &o : outputs) {
        QTest::newRow(qPrintable(o.what + ", a FIFO")) << o.tool << o.args << o.output << Special::Fifo;
        QTest::newRow(qPrintable(o.what + ", a link to /dev/null")) << o.tool << o.args << o.output
                                                                     << Special::LinkToDevNull;
    }
    QTest::newRow("the saved sums, /dev/null itself") << kChecksum << QStringList{"in", "Y", "/dev/null"}
                                                      << "/dev/null" << Special::DevNullItself;
}

void TstFilesTools::specialFilesAsOutputsAreRefused()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(Special, special);
    QTemporaryDir dir;
    write_inputs_of_every_tool(dir.path());
    const QString path = special == Special::DevNullItself ? output : dir.filePath(output);
    if (special == Special::Fifo)
        make_fifo(path);
    if (special == Special::LinkToDevNull)
        QVERIFY(QFile::link("/dev/null", path));
    const QStringList before = entries(dir.path());
    // /dev/null is never offered a yes: the test must not replace it, should the tool ask.
    RunOptions options = special == Special::DevNullItself ? in_dir(dir.path()) : answering_yes(dir.path());
    const ToolRun r = run_tool(tool, args, options);
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains((QFileInfo(output).fileName() + ": is a device or a FIFO, not a regular file").toUtf8()),
             r.err.constData());
    QVERIFY2(!r.err.contains("[y/N]"), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    struct stat st {};
    QVERIFY(lstat(QFile::encodeName(path).constData(), &st) == 0);
    QVERIFY(special == Special::Fifo ? S_ISFIFO(st.st_mode)
                                     : special == Special::LinkToDevNull ? S_ISLNK(st.st_mode) : S_ISCHR(st.st_mode));
}

void TstFilesTools::linkAsOutputIsReplacedNotWrittenThrough()
{
    // The name is what is replaced: after a yes the link is a file of its own holding the output,
    // and the file it led to is as it was (neither written through nor cut).
    QTemporaryDir dir;
    write_inputs_of_every_tool(dir.path());
    write_file(dir.filePath("kept"), "the user's own file");
    QVERIFY(QFile::link("kept", dir.filePath("sums")));
    const ToolRun r = run_tool(kChecksum, {"in", "Y", "sums"}, answering_yes(dir.path()));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.err.contains("[y/N]"));
    QVERIFY(!QFileInfo(dir.filePath("sums")).isSymLink());
    QCOMPARE(read_file(dir.filePath("sums")), checksum_lines("in", "0123456789"));
    QCOMPARE(read_file(dir.filePath("kept")), QByteArray("the user's own file"));
}

void TstFilesTools::cleanUpTakesOnlyTheToolsOwnNames()
{
    // Beside the lock of a killed run of this output, the clean-up removes that run's files of
    // exactly the tools' form and nothing else: not names that only look alike, nor the files of
    // a lock whose name the tools never give.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    const QStringList own{".qbx-12345678.run", ".qbx-12345678-0badcafe.part"};
    const QStringList users{".qbx-12345678-notahex1.part", ".qbx-12345678-0000000.part",
                            ".qbx-12345678-000000001.part", ".qbx-12345678-0BADCAFE.part",
                            ".qbx-12345678-0badcafe.part.bak", ".qbx-1234567g.run", ".qbx-1234567g-0badcafe.part"};
    for (const QString &name : own + users)
        write_file(dir.filePath(name), name.endsWith(".run") ? "out.001" : "the user's");
    QCOMPARE(run_tool(kSplitJoin, {"in", "5", "B", "N", "out"}, in_dir(dir.path())).exitCode, 0);
    QStringList left = users + QStringList{"in", "out.001", "out.002"};
    left.sort();
    QCOMPARE(entries(dir.path()), left);
}

QTEST_GUILESS_MAIN(TstFilesTools)
#include "tst_files_tools.moc"
