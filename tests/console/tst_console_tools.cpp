// pieceout, twinscan and sumtally run as processes on real files: round trips, reports, and every
// refusal and failure leaving the inputs intact and no partial output behind.
#include "common/console_tools.h"
#include "console/checksum_file/checksum_file.h"
#include "reference_sums.h"
#include "test_files.h"
#include "tool_runner.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <random>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

QString tool_path(quarnel::ConsoleTool tool)
{
    const std::string_view name = quarnel::console_tool_name(tool);
    return QStringLiteral(QUARNEL_CONSOLE_DIR "/") + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

const QString kPieceout = tool_path(quarnel::ConsoleTool::SplitJoin);
const QString kTwinscan = tool_path(quarnel::ConsoleTool::Compare);
const QString kSumtally = tool_path(quarnel::ConsoleTool::Checksum);

QByteArray random_bytes(qsizetype n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(rng());
    return b;
}

QString chunk(const QString &base, int i) { return base + QString::asprintf(".%03d", i); }

void make_fifo(const QString &path) { QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0); }

// Starts a tool in dir with stdin and stdout on /dev/null and stderr into errPath.
pid_t start_tool(const QString &program, const QStringList &args, const QString &dir,
                 const QString &errPath)
{
    std::vector<QByteArray> store{QFile::encodeName(program)};
    for (const QString &a : args)
        store.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &w : store)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray workDir = QFile::encodeName(dir), err = QFile::encodeName(errPath);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.constData()) != 0)
            _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        const int errFd = open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(errFd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits (at most 60 s) for the tool; its exit code, -1 when killed by a signal.
int wait_tool(pid_t pid)
{
    int status = 0;
    // Generous: a sanitizer build on a busy machine is many times slower.
    for (int waited = 0; waited < 180000; ++waited) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno == ECHILD)
            return -1; // reaped already
        QThread::usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Sets or clears the immutable flag (ext4 and others; needs root); false where not possible.
bool set_immutable(const QString &path, bool on)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    long flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~long(FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// No control byte but line ends, and no line longer than a shown name may be.
bool safe_for_terminal(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.size() > 6000)
            return false;
        for (char c : line)
            if (uint8_t(c) < 0x20 || c == 0x7f)
                return false;
    }
    return true;
}

} // namespace

class TstConsoleTools : public QObject {
    Q_OBJECT
private slots:
    void splitJoinRoundTrip_data();
    void splitJoinRoundTrip();
    void joinRefusesDamagedSets_data();
    void joinRefusesDamagedSets();
    void badCommandLines_data();
    void badCommandLines();
    void unusableInputs_data();
    void unusableInputs();
    void inputsAreNeverOutputs_data();
    void inputsAreNeverOutputs();
    void existingOutputNeedsAYes_data();
    void existingOutputNeedsAYes();
    void resplitRemovesStaleChunksOnlyAfterAYes();
    void diskFullLeavesNothing_data();
    void diskFullLeavesNothing();
    void fullFilesystemLeavesNothing();
    void interruptRemovesPartialOutput();
    void interruptAtTheQuestionSaysNothing();
    void longNamesWork_data();
    void longNamesWork();
    void outputsNoMoreReadableThanInputs_data();
    void outputsNoMoreReadableThanInputs();
    void closedStdoutAfterKeptOutputs_data();
    void closedStdoutAfterKeptOutputs();
    void splitOfInputRewrittenMeanwhileFails();
    void fileAppearingDuringASplitUndoesIt();
    void resplitWithAnOldChunkThatCannotGo();
    void killedLeavesNothing();
    void joinMatchesEntriesByName();
    void hugeChecksumFileRefusedEarly();
    void namesFromChecksumFilesAreEscaped_data();
    void namesFromChecksumFilesAreEscaped();
    void checkListedFiles_data();
    void checkListedFiles();
    void checkFilesOfSumtally();
    void oddNames();
    void compareReports_data();
    void compareReports();
    void checksumSaved();
    void filesOver4GiB();
};

void TstConsoleTools::splitJoinRoundTrip_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("save");
    QTest::addColumn<int>("chunks");
    QTest::newRow("empty file") << 0 << "10" << "B" << "Y" << 1;
    QTest::newRow("one byte") << 1 << "1" << "B" << "Y" << 1;
    QTest::newRow("one below a chunk") << 999 << "1000" << "B" << "Y" << 1;
    QTest::newRow("exactly a chunk") << 1000 << "1000" << "B" << "Y" << 1;
    QTest::newRow("one past a chunk") << 1001 << "1000" << "B" << "Y" << 2;
    QTest::newRow("one below three") << 2999 << "1000" << "B" << "N" << 3;
    QTest::newRow("exactly three") << 3000 << "1000" << "B" << "Y" << 3;
    QTest::newRow("odd chunk size") << 5000 << "777" << "B" << "Y" << 7;
    QTest::newRow("KiB") << 2 * 3072 + 1 << "3" << "K" << "Y" << 3;
    QTest::newRow("MiB") << 3 * 1048576 - 1 << "1" << "M" << "Y" << 3;
    QTest::newRow("chunk larger than file") << 4096 << "700" << "M" << "Y" << 1;
    QTest::newRow("past 999 chunks") << 1003 << "1" << "B" << "N" << 1003;
}

void TstConsoleTools::splitJoinRoundTrip()
{
    QFETCH(int, fileSize);
    QFETCH(QString, size);
    QFETCH(QString, unit);
    QFETCH(QString, save);
    QFETCH(int, chunks);
    QTemporaryDir dir;
    const QString input = dir.filePath("video.avi");
    const QByteArray data = random_bytes(fileSize, uint32_t(fileSize));
    write_file(input, data);

    // The front end passes the input path as OUTPUT, so the chunks land beside the input.
    const ToolRun split = run_tool(kPieceout, {input, size, unit, save, input});
    QVERIFY2(split.exitCode == 0, split.err.constData());
    QCOMPARE(read_file(input), data);
    QByteArray joinedChunks;
    for (int i = 1; i <= chunks; ++i) {
        const QString name = i < 1000 ? chunk(input, i) : input + "." + QString::number(i);
        QVERIFY2(QFile::exists(name), qPrintable(name));
        joinedChunks += read_file(name);
    }
    QCOMPARE(joinedChunks, data);
    QVERIFY(!QFile::exists(chunk(input, chunks + 1)));
    const qint64 unitBytes = unit == "B" ? 1 : unit == "K" ? 1024 : 1048576;
    QCOMPARE(QFileInfo(chunk(input, 1)).size(), qMin<qint64>(size.toLongLong() * unitBytes, fileSize));

    const QString sumPath = input + ".checksum";
    QCOMPARE(QFile::exists(sumPath), save == "Y");
    if (save == "Y") {
        const auto parsed = quarnel::parse_checksum_text(read_file(sumPath).toStdString());
        QCOMPARE(QString::fromStdString(parsed.error), QString());
        QCOMPARE(int(parsed.entries.size()), chunks + 1);
        QCOMPARE(QString::fromStdString(parsed.entries[0].name), QString("video.avi"));
        QCOMPARE(parsed.entries[0].sums.size, uint64_t(data.size()));
        QCOMPARE(parsed.entries[0].sums.adler32, reference_adler32(data));
        QCOMPARE(parsed.entries[0].sums.fletcher32, reference_fletcher32(data));
        for (int i = 1; i <= chunks; ++i) {
            const QByteArray c = read_file(chunk(input, i));
            QCOMPARE(QString::fromStdString(parsed.entries[i].name), QFileInfo(chunk(input, i)).fileName());
            QCOMPARE(parsed.entries[i].sums.adler32, reference_adler32(c));
            QCOMPARE(parsed.entries[i].sums.fletcher32, reference_fletcher32(c));
        }
    }

    // Join into the original name: the front end's default OUTPUT is the first chunk itself.
    QVERIFY(QFile::rename(input, input + ".orig"));
    const ToolRun join = run_tool(kPieceout, {chunk(input, 1), chunk(input, 1)});
    QVERIFY2(join.exitCode == 0, join.err.constData());
    QCOMPARE(read_file(input), data);
    QByteArray chunksAfter;
    for (int i = 1; i <= chunks; ++i)
        chunksAfter += read_file(i < 1000 ? chunk(input, i) : input + "." + QString::number(i));
    QCOMPARE(chunksAfter, data); // the chunks are inputs of the join: untouched
    for (const QString &e : entries(dir.path()))
        QVERIFY2(!e.startsWith('.'), qPrintable(e));
}

void TstConsoleTools::joinRefusesDamagedSets_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");
    QTest::newRow("missing middle chunk") << "remove 2" << 3 << "v.bin.002";
    QTest::newRow("missing last chunk") << "remove 4" << 3 << "v.bin.004";
    QTest::newRow("short chunk") << "truncate 3" << 5 << "v.bin.003";
    QTest::newRow("changed chunk") << "flip 2" << 5 << "v.bin.002";
    QTest::newRow("unlisted extra chunk") << "extra 5" << 5 << "v.bin.005";
    QTest::newRow("malformed checksum file") << "garble" << 5 << "v.bin.checksum";
    QTest::newRow("first chunk missing") << "remove 1" << 3 << "v.bin.001";
    QTest::newRow("gap, no checksum file") << "gap 2" << 3 << "v.bin.002";
}

void TstConsoleTools::joinRefusesDamagedSets()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    const QByteArray data = random_bytes(4000, 9);
    write_file(input, data);
    QCOMPARE(run_tool(kPieceout, {input, "1000", "B", "Y", input}).exitCode, 0);
    QVERIFY(QFile::remove(input));

    const QStringList parts = damage.split(' ');
    const QString target = parts.size() > 1 ? chunk(input, parts[1].toInt()) : input + ".checksum";
    if (parts[0] == "remove") {
        QVERIFY(QFile::remove(target));
    } else if (parts[0] == "truncate") {
        QVERIFY(QFile::resize(target, 999));
    } else if (parts[0] == "flip") {
        QByteArray c = read_file(target);
        c[500] = char(c[500] ^ 0x01);
        write_file(target, c);
    } else if (parts[0] == "gap") {
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::remove(input + ".checksum"));
    } else if (parts[0] == "extra") {
        write_file(target, "stray");
    } else {
        QByteArray c = read_file(target);
        c.replace("ADLER32", "ADLER23");
        write_file(target, c);
    }
    const QStringList before = entries(dir.path());
    QMap<QString, QByteArray> contents;
    for (const QString &e : before)
        contents[e] = read_file(dir.filePath(e));

    const ToolRun join = run_tool(kPieceout, {chunk(input, 1), chunk(input, 1)});
    QCOMPARE(join.exitCode, exitCode);
    QVERIFY2(join.err.contains(named.toUtf8()), join.err.constData());
    QCOMPARE(join.err.count('\n'), 1); // one line
    QCOMPARE(entries(dir.path()), before);
    for (const QString &e : before)
        QCOMPARE(read_file(dir.filePath(e)), contents[e]);
}

void TstConsoleTools::badCommandLines_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("pieceout no words") << kPieceout << QStringList{} << 2 << "usage: pieceout";
    QTest::newRow("pieceout size 2 5") << kPieceout << QStringList{"in", "2", "5", "M", "Y", "out"}
                                       << 2 << "expected 5 words";
    QTest::newRow("pieceout size abc") << kPieceout << QStringList{"in", "abc", "M", "Y", "out"}
                                       << 2 << "positive whole number";
    QTest::newRow("pieceout size 0") << kPieceout << QStringList{"in", "0", "M", "Y", "out"} << 2
                                     << "positive whole number";
    QTest::newRow("pieceout size overflow")
        << kPieceout << QStringList{"in", "18446744073709551616", "B", "Y", "out"} << 2 << "too large";
    QTest::newRow("pieceout unit") << kPieceout << QStringList{"in", "5", "G", "Y", "out"} << 2
                                   << "B, K or M";
    QTest::newRow("pieceout flag") << kPieceout << QStringList{"in", "5", "M", "yes", "out"} << 2
                                   << "Y or N";
    QTest::newRow("pieceout join not .001") << kPieceout << QStringList{"v.avi.002", "v.avi"} << 2
                                            << ".001";
    QTest::newRow("twinscan three words") << kTwinscan << QStringList{"a", "b", "Y"} << 2
                                          << "usage: twinscan";
    QTest::newRow("twinscan mode") << kTwinscan << QStringList{"a", "b", "X", "N"} << 2 << "Y or N";
    QTest::newRow("sumtally Y without output") << kSumtally << QStringList{"a", "Y"} << 2
                                               << "usage: sumtally";
    QTest::newRow("sumtally --check without a file") << kSumtally << QStringList{"--check"} << 2
                                                     << "--check takes one checksum file";
    QTest::newRow("sumtally help") << kSumtally << QStringList{"--help"} << 0 << "sumtally --check FILE";
    QTest::newRow("pieceout version") << kPieceout << QStringList{"--version"} << 0 << "";
}

void TstConsoleTools::badCommandLines()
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

void TstConsoleTools::unusableInputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("split missing input") << kPieceout << QStringList{"nope", "1", "K", "Y", "out"}
                                         << "nope: No such file";
    QTest::newRow("split a folder") << kPieceout << QStringList{"sub", "1", "K", "Y", "out"}
                                    << "sub: is a folder";
    QTest::newRow("join missing") << kPieceout << QStringList{"nope.001", "out"} << "nope.001: No such";
    QTest::newRow("join a folder") << kPieceout << QStringList{"sub.001", "out"} << "sub.001: is a folder";
    QTest::newRow("compare missing second") << kTwinscan << QStringList{"a", "nope", "Y", "Y"}
                                            << "nope: No such file";
    QTest::newRow("compare a folder") << kTwinscan << QStringList{"sub", "a", "N", "N"}
                                      << "sub: is a folder";
    QTest::newRow("checksum missing") << kSumtally << QStringList{"nope", "Y", "out"}
                                      << "nope: No such file";
    QTest::newRow("checksum a folder") << kSumtally << QStringList{"sub", "N"} << "sub: is a folder";
    // A FIFO is refused at once instead of waiting for a writer.
    QTest::newRow("split a FIFO") << kPieceout << QStringList{"fifo", "1", "K", "Y", "out"}
                                  << "fifo: is not a regular file";
    QTest::newRow("join a FIFO chunk") << kPieceout << QStringList{"f.001", "out"}
                                       << "f.002: is not a regular file";
    QTest::newRow("join a FIFO checksum file") << kPieceout << QStringList{"g.001", "out"}
                                               << "g.checksum: is not a regular file";
    QTest::newRow("compare a FIFO") << kTwinscan << QStringList{"fifo", "a", "Y", "N"}
                                    << "fifo: is not a regular file";
    QTest::newRow("compare with a FIFO") << kTwinscan << QStringList{"a", "fifo", "N", "Y"}
                                         << "fifo: is not a regular file";
    QTest::newRow("checksum a FIFO") << kSumtally << QStringList{"fifo", "N"}
                                     << "fifo: is not a regular file";
    QTest::newRow("check a FIFO") << kSumtally << QStringList{"--check", "fifo"}
                                  << "fifo: is not a regular file";
    // Pseudo-files report a size of 0 yet give data: refused, never summed as empty.
    QTest::newRow("checksum a pseudo-file") << kSumtally << QStringList{"/proc/self/status", "N"}
                                            << "/proc/self/status: reports a size of 0 but holds data";
    QTest::newRow("split a pseudo-file") << kPieceout << QStringList{"/proc/self/status", "1", "K", "N", "out"}
                                         << "/proc/self/status: reports a size of 0";
    QTest::newRow("compare a pseudo-file") << kTwinscan << QStringList{"a", "/proc/self/status", "Y", "N"}
                                           << "/proc/self/status: reports a size of 0";
}

void TstConsoleTools::unusableInputs()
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
    write_file(dir.filePath("g.001"), "abc");
    make_fifo(dir.filePath("g.checksum"));
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.signal, 0);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(read_file(dir.filePath("a")), QByteArray("abc"));
}

void TstConsoleTools::inputsAreNeverOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("split onto the input's name") << kPieceout << QStringList{"x.001", "2", "B", "N", "x"};
    QTest::newRow("split checksum onto the input")
        << kPieceout << QStringList{"x.checksum", "2", "B", "Y", "x"};
    QTest::newRow("split stale chunk is the input") << kPieceout
                                                    << QStringList{"x.003", "100", "B", "N", "x"};
    QTest::newRow("join onto a chunk") << kPieceout << QStringList{"x.001", "x.002"};
    QTest::newRow("join onto a chunk via a link") << kPieceout << QStringList{"x.001", "link"};
    QTest::newRow("join onto the checksum file") << kPieceout << QStringList{"x.001", "x.checksum"};
    QTest::newRow("checksum onto the input") << kSumtally << QStringList{"x.001", "Y", "x.001"};
    QTest::newRow("report onto the other file")
        << kTwinscan << QStringList{"x.001", "x.001.twinscan.txt", "Y", "Y"};
    QTest::newRow("report onto the input via a link") << kTwinscan << QStringList{"x.003", "x.001", "Y", "Y"};
}

void TstConsoleTools::inputsAreNeverOutputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    for (const char *name : {"x.001", "x.002", "x.003", "x.checksum", "x.001.twinscan.txt"})
        write_file(dir.filePath(name), QByteArray(name) + " content");
    QVERIFY(QFile::link(dir.filePath("x.002"), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("x.003"), dir.filePath("x.003.twinscan.txt")));
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, true, "y"}); // even a yes does not help
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(entries(dir.path()), before);
    for (const char *name : {"x.001", "x.002", "x.003", "x.checksum", "x.001.twinscan.txt"})
        QCOMPARE(read_file(dir.filePath(name)), QByteArray(name) + " content");
}

void TstConsoleTools::existingOutputNeedsAYes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("replaced");
    for (const QString &tool : {kPieceout, kSumtally, kTwinscan}) {
        const QString t = QFileInfo(tool).fileName();
        QTest::newRow(qPrintable(t + " no terminal")) << tool << false << QByteArray() << false;
        QTest::newRow(qPrintable(t + " answer n")) << tool << true << QByteArray("n") << false;
        QTest::newRow(qPrintable(t + " answer empty")) << tool << true << QByteArray(" ") << false;
        QTest::newRow(qPrintable(t + " answer y")) << tool << true << QByteArray("y") << true;
        QTest::newRow(qPrintable(t + " answer yEs")) << tool << true << QByteArray(" yEs") << true;
        QTest::newRow(qPrintable(t + " answer yes please")) << tool << true << QByteArray("yes please")
                                                            << false;
    }
}

void TstConsoleTools::existingOutputNeedsAYes()
{
    QFETCH(QString, tool);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("other"), "0123456789");
    QStringList args;
    QString output;
    if (tool == kPieceout) {
        write_file(dir.filePath("in.001"), "01234");
        write_file(dir.filePath("in.002"), "56789");
        args = QStringList{"in.001", "joined"};
        output = "joined";
    } else if (tool == kSumtally) {
        args = QStringList{"in", "Y", "sums"};
        output = "sums";
    } else {
        args = QStringList{"in", "other", "Y", "Y"};
        output = "in.twinscan.txt";
    }
    write_file(dir.filePath(output), "old");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, terminal, answer});
    QCOMPARE(entries(dir.path()), before);
    if (replaced) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(read_file(dir.filePath(output)) != "old");
        if (tool == kPieceout)
            QCOMPARE(read_file(dir.filePath(output)), QByteArray("0123456789"));
    } else {
        QCOMPARE(r.exitCode, 6);
        QCOMPARE(read_file(dir.filePath(output)), QByteArray("old"));
        QVERIFY2(r.err.contains(terminal ? "not replaced" : "no terminal to ask"), r.err.constData());
    }
    if (terminal)
        QVERIFY(r.err.contains("[y/N]"));
}

void TstConsoleTools::resplitRemovesStaleChunksOnlyAfterAYes()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    const QByteArray data = random_bytes(4000, 4);
    write_file(input, data);
    QCOMPARE(run_tool(kPieceout, {input, "1000", "B", "Y", input}).exitCode, 0);
    const QByteArray oldSums = read_file(input + ".checksum");

    // Without a terminal nothing changes.
    ToolRun r = run_tool(kPieceout, {input, "2000", "B", "N", input});
    QCOMPARE(r.exitCode, 6);
    QCOMPARE(read_file(input + ".checksum"), oldSums);
    QCOMPARE(read_file(chunk(input, 4)), data.mid(3000));

    // With a yes the old .003, .004 and checksum file go, so a later join cannot pick them up.
    r = run_tool(kPieceout, {input, "2000", "B", "N", input}, {QString(), 0, true, "y"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(entries(dir.path()), (QStringList{"v", "v.001", "v.002"}));
    QVERIFY(QFile::remove(input));
    QCOMPARE(run_tool(kPieceout, {chunk(input, 1), input}).exitCode, 0);
    QCOMPARE(read_file(input), data);
}

void TstConsoleTools::diskFullLeavesNothing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("split, first chunk") << kPieceout << QStringList{"in", "2", "M", "Y", "in"} << "in.001";
    QTest::newRow("split, checksum file") << kPieceout << QStringList{"small", "100", "B", "Y", "small"}
                                          << "small.checksum";
    QTest::newRow("join") << kPieceout << QStringList{"part.001", "joined"} << "joined";
    QTest::newRow("checksum file") << kSumtally
                                   << QStringList{"an input with a name long enough", "Y", "sums"} << "sums";
    QTest::newRow("report") << kTwinscan << QStringList{"small", "in", "N", "Y"}
                            << "small.twinscan.txt";
}

void TstConsoleTools::diskFullLeavesNothing()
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

void TstConsoleTools::fullFilesystemLeavesNothing()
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
    const ToolRun r = run_tool(kPieceout, {"in", "700", "K", "Y", "small/in"}, {dir.path()});
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("small/in.003: No space left on device"), r.err.constData());
    QCOMPARE(entries(mnt), QStringList());
    QCOMPARE(read_file(dir.filePath("in")), data);
}

void TstConsoleTools::interruptRemovesPartialOutput()
{
    QTemporaryDir dir, logs;
    write_file(dir.filePath("in"), random_bytes(16 << 20, 2));
    const QStringList before = entries(dir.path());
    // Thousands of small chunks keep the tool busy long enough to be interrupted halfway.
    const pid_t pid = start_tool(kPieceout, {"in", "1", "K", "Y", "in"}, dir.path(), logs.filePath("err"));
    QElapsedTimer waited;
    waited.start();
    // The line names ten outputs, then counts the rest: interrupt once more than ten exist.
    while (entries(dir.path()).size() < 30 && waited.elapsed() < 20000)
        QThread::usleep(200);
    kill(pid, SIGINT);
    const int code = wait_tool(pid);
    if (code == 0)
        QSKIP("the split finished before the interrupt arrived");
    QCOMPARE(code, 130);
    QCOMPARE(entries(dir.path()), before);
    const QByteArray err = read_file(logs.filePath("err"));
    QVERIFY2(err.startsWith("pieceout: interrupted; removed the unfinished in.001, in.002"), err.constData());
    QVERIFY2(err.contains(" more\n"), err.constData());
    QCOMPARE(err.count('\n'), 1);
}

void TstConsoleTools::interruptAtTheQuestionSaysNothing()
{
    // Ctrl-C at "[y/N]": nothing was under way, so there is nothing to report.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("sums"), "old");
    const ToolRun r = run_tool(kSumtally, {"in", "Y", "sums"}, {dir.path(), 0, true, "\x03"});
    QCOMPARE(r.exitCode, 130);
    QVERIFY2(r.err.contains("[y/N]"), r.err.constData());
    QVERIFY2(!r.err.contains("interrupted"), r.err.constData());
    QCOMPARE(read_file(dir.filePath("sums")), QByteArray("old"));
    QCOMPARE(entries(dir.path()), (QStringList{"in", "sums"}));
}

void TstConsoleTools::oddNames()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QString::fromUtf8("my \"odd\" 'name' (ü, Å, 名).bin"));
    const QByteArray data = random_bytes(10001, 5);
    write_file(input, data);
    QCOMPARE(run_tool(kPieceout, {input, "4", "K", "Y", input}).exitCode, 0);
    QVERIFY(QFile::rename(input, input + ".orig"));
    QCOMPARE(run_tool(kPieceout, {chunk(input, 1), chunk(input, 1)}).exitCode, 0);
    QCOMPARE(read_file(input), data);
    const ToolRun same = run_tool(kTwinscan, {input, input + ".orig", "Y", "N"});
    QCOMPARE(same.exitCode, 0);
    const ToolRun sums = run_tool(kSumtally, {input, "Y", input + ".check"});
    QCOMPARE(sums.exitCode, 0);
    QVERIFY(read_file(input + ".check").contains(QFileInfo(input).fileName().toUtf8()));
}

void TstConsoleTools::compareReports_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    const QByteArray big = random_bytes(600000, 6);
    QByteArray changed = big;
    changed[300001] = char(changed[300001] ^ 0xff);
    changed[599999] = char(changed[599999] ^ 0x01);
    QTest::newRow("identical") << big << big << "Y" << 0 << QStringList{"result: identical"};
    QTest::newRow("both empty") << QByteArray() << QByteArray() << "Y" << 0
                                << QStringList{"result: identical"};
    QTest::newRow("two bytes differ")
        << big << changed << "Y" << 1
        << QStringList{QString::asprintf("first difference at offset 300001 (0x493e1): 0x%02x in the "
                                         "first file, 0x%02x in the second",
                                         uint8_t(big[300001]), uint8_t(changed[300001])),
                       "differing bytes: 2 of the 600000 bytes", "result: the files differ"};
    QTest::newRow("first byte differs") << QByteArray("abc") << QByteArray("xbc") << "Y" << 1
                                        << QStringList{"first difference at offset 0 (0x0): 0x61"};
    QTest::newRow("second longer") << QByteArray("abc") << QByteArray("abcdef") << "Y" << 1
                                   << QStringList{"differing bytes: 0 of the 3 bytes",
                                                  "the second file is 3 bytes longer"};
    QTest::newRow("first longer, checksums") << QByteArray("abcdef") << QByteArray("abcde") << "N" << 1
                                             << QStringList{"the first file is 1 bytes longer"};
    QTest::newRow("checksums equal") << QByteArray("abcde") << QByteArray("abcde") << "N" << 0
                                     << QStringList{"ADLER32:    05c801f0 first, 05c801f0 second",
                                                    "FLETCHER32: f04fc729 first, f04fc729 second",
                                                    "identical (same size and checksums)"};
    QTest::newRow("checksums differ") << QByteArray("abcde") << QByteArray("abcdf") << "N" << 1
                                      << QStringList{"result: the files differ"};
}

void TstConsoleTools::compareReports()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("b"));
    write_file(dir.filePath("a"), first);
    write_file(dir.filePath("b/a"), second);
    const ToolRun shown = run_tool(kTwinscan, {"a", "b/a", mode, "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, exitCode);
    for (const QString &l : lines)
        QVERIFY2(shown.out.contains(l.toUtf8()), shown.out.constData());
    QVERIFY(!QFile::exists(dir.filePath("a.twinscan.txt")));

    const ToolRun saved = run_tool(kTwinscan, {"a", "b/a", mode, "Y"}, {dir.path()});
    QCOMPARE(saved.exitCode, exitCode);
    QVERIFY(saved.out.startsWith(read_file(dir.filePath("a.twinscan.txt"))));
    QCOMPARE(read_file(dir.filePath("a")), first);
    QCOMPARE(read_file(dir.filePath("b/a")), second);
}

void TstConsoleTools::checksumSaved()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/v.avi"), "abcdefgh");
    const ToolRun shown = run_tool(kSumtally, {"in/v.avi", "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(shown.out.startsWith("SIZE (in/v.avi) = 8\nADLER32 (in/v.avi) = 0e000325\n"
                                 "FLETCHER32 (in/v.avi) = ebe19591\n"));
    QCOMPARE(entries(dir.filePath("in")), QStringList{"v.avi"});

    // Names in the file are relative to the checksum file's folder.
    const ToolRun saved = run_tool(kSumtally, {"in/v.avi", "Y", "out/20060303_14.05.09_v.avi.check"},
                                   {dir.path()});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(read_file(dir.filePath("out/20060303_14.05.09_v.avi.check")),
             QByteArray("SIZE (../in/v.avi) = 8\nADLER32 (../in/v.avi) = 0e000325\n"
                        "FLETCHER32 (../in/v.avi) = ebe19591\n"));
    QCOMPARE(run_tool(kSumtally, {"in/v.avi", "Y", "out"}, {dir.path()}).exitCode, 4);
    QCOMPARE(entries(dir.filePath("out")), QStringList{"20060303_14.05.09_v.avi.check"});
}

void TstConsoleTools::filesOver4GiB()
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
    const ToolRun sums = run_tool(kSumtally, {a, "N"});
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

    const ToolRun cmp = run_tool(kTwinscan, {a, b, "Y", "N"});
    QCOMPARE(cmp.exitCode, 1);
    QVERIFY2(cmp.out.contains("first difference at offset " + QByteArray::number(hole + 2) +
                              " (0x100001003): 0x63 in the first file, 0x58 in the second"),
             cmp.out.constData());
    QVERIFY(cmp.out.contains("differing bytes: 1 of the " + QByteArray::number(hole + 5)));
}

void TstConsoleTools::longNamesWork_data()
{
    // 255 bytes is the longest name ext4, tmpfs and most others take; every output of that
    // length must work, whatever the temporary file is called.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("outputs");
    const QString n251(251, 'n'), n246(246, 'c'), n242(242, 'r'), n255(255, 'o');
    QTest::newRow("split, chunks of 255 bytes") << kPieceout << QStringList{"in", "4", "B", "N", n251}
                                                << QStringList{n251 + ".001", n251 + ".003"};
    QTest::newRow("split, checksum file of 255 bytes")
        << kPieceout << QStringList{"in", "4", "B", "Y", n246}
        << QStringList{n246 + ".001", n246 + ".003", n246 + ".checksum"};
    QTest::newRow("join into 255 bytes") << kPieceout << QStringList{"j.001", n255} << QStringList{n255};
    QTest::newRow("checksum file of 255 bytes") << kSumtally << QStringList{"in", "Y", n255}
                                                << QStringList{n255};
    QTest::newRow("report of 255 bytes") << kTwinscan << QStringList{n242, "in", "Y", "Y"}
                                         << QStringList{n242 + ".twinscan.txt"};
}

void TstConsoleTools::longNamesWork()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QStringList, outputs);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath(QString(242, 'r')), "0123456789");
    write_file(dir.filePath("j.001"), "01234");
    write_file(dir.filePath("j.002"), "56789");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    for (const QString &o : outputs)
        QVERIFY2(QFile::exists(dir.filePath(o)), qPrintable(o));
    for (const QString &e : entries(dir.path()))
        QVERIFY2(before.contains(e) || !e.startsWith('.'), qPrintable(e));
    if (tool == kPieceout && args.size() == 2)
        QCOMPARE(read_file(dir.filePath(outputs[0])), QByteArray("0123456789"));
}

void TstConsoleTools::outputsNoMoreReadableThanInputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("inputMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("outputMode");
    QTest::newRow("split of a private file") << kPieceout << QStringList{"in", "4", "B", "Y", "in"}
                                             << 0600 << 022 << 0600;
    QTest::newRow("split, umask on top") << kPieceout << QStringList{"in", "4", "B", "Y", "in"} << 0664
                                         << 027 << 0640;
    QTest::newRow("split of a read-only file") << kPieceout << QStringList{"in", "4", "B", "N", "in"}
                                               << 0444 << 022 << 0444;
    QTest::newRow("split, no execute bits") << kPieceout << QStringList{"in", "4", "B", "N", "in"} << 0755
                                            << 022 << 0644;
    QTest::newRow("join of private chunks") << kPieceout << QStringList{"part.001", "joined"} << 0600
                                            << 022 << 0600;
    QTest::newRow("checksum of a private file") << kSumtally << QStringList{"in", "Y", "sums"} << 0600
                                                << 022 << 0600;
    QTest::newRow("report on a private file") << kTwinscan << QStringList{"other", "in", "Y", "Y"}
                                              << 0600 << 022 << 0600;
}

void TstConsoleTools::outputsNoMoreReadableThanInputs()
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

void TstConsoleTools::closedStdoutAfterKeptOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("kept");
    QTest::newRow("checksum saved") << kSumtally << QStringList{"in", "Y", "sums"} << 7 << "sums";
    QTest::newRow("split") << kPieceout << QStringList{"in", "4", "B", "Y", "in"} << 7 << "in.checksum";
    QTest::newRow("files differ: that status stays") << kTwinscan << QStringList{"in", "other", "Y", "Y"}
                                                     << 1 << "in.twinscan.txt";
}

void TstConsoleTools::closedStdoutAfterKeptOutputs()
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

void TstConsoleTools::splitOfInputRewrittenMeanwhileFails()
{
    // The input rewritten in place (same size) while split: chunks and sums would describe no
    // version of it, so the split fails and leaves nothing.
    QTemporaryDir dir, logs;
    const QString input = dir.filePath("in");
    write_file(input, random_bytes(16 << 20, 7));
    const QStringList before = entries(dir.path());
    const pid_t pid = start_tool(kPieceout, {"in", "1", "K", "Y", "in"}, dir.path(), logs.filePath("err"));
    QElapsedTimer waited;
    waited.start();
    while (entries(dir.path()).size() < 10 && waited.elapsed() < 20000)
        QThread::usleep(200);
    int status = 0;
    int rewrites = 0;
    QFile f(input);
    QVERIFY(f.open(QIODevice::ReadWrite));
    while (waitpid(pid, &status, WNOHANG) == 0 && waited.elapsed() < 60000) {
        f.seek(QRandomGenerator::global()->bounded(16 << 20));
        f.write("X");
        f.flush();
        ++rewrites;
        QThread::usleep(1000);
    }
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0)
        QSKIP("the split finished before the input was rewritten");
    QVERIFY(rewrites > 0);
    const QByteArray err = read_file(logs.filePath("err"));
    QCOMPARE(WEXITSTATUS(status), 3);
    QVERIFY2(err.contains("in: changed while being read"), err.constData());
    QCOMPARE(entries(dir.path()), before);
}

void TstConsoleTools::fileAppearingDuringASplitUndoesIt()
{
    // Another program writes a file of the last chunk's name while the split works: the split
    // keeps that file and takes back its own chunks, so no join can mix the two.
    QTemporaryDir dir, logs;
    write_file(dir.filePath("in"), random_bytes(4 << 20, 12));
    const pid_t pid = start_tool(kPieceout, {"in", "1", "K", "Y", "in"}, dir.path(), logs.filePath("err"));
    QElapsedTimer waited;
    waited.start();
    while (entries(dir.path()).size() < 10 && waited.elapsed() < 20000)
        QThread::usleep(200);
    write_file(dir.filePath("in.4096"), "foreign");
    const int code = wait_tool(pid);
    if (code == 0)
        QSKIP("the split finished before the file appeared");
    const QByteArray err = read_file(logs.filePath("err"));
    QCOMPARE(code, 6);
    QVERIFY2(err.contains("in.4096: appeared while working; not replaced; nothing was changed"),
             err.constData());
    QCOMPARE(entries(dir.path()), (QStringList{"in", "in.4096"}));
    QCOMPARE(read_file(dir.filePath("in.4096")), QByteArray("foreign"));
}

void TstConsoleTools::resplitWithAnOldChunkThatCannotGo()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    write_file(input, random_bytes(4000, 8));
    QCOMPARE(run_tool(kPieceout, {input, "1000", "B", "Y", input}).exitCode, 0);
    const QStringList before = entries(dir.path());
    QMap<QString, QByteArray> contents;
    for (const QString &e : before)
        contents[e] = read_file(dir.filePath(e));
    if (!set_immutable(chunk(input, 4), true))
        QSKIP("the immutable flag needs root and a file system that has it");
    auto clear = qScopeGuard([&] { set_immutable(chunk(input, 4), false); });

    // .004 cannot be removed: the new set of two is not put in place over the old one.
    const ToolRun r = run_tool(kPieceout, {input, "2000", "B", "Y", input}, {QString(), 0, true, "y"});
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("v.004: could not remove the old file: Operation not permitted; nothing was "
                            "changed"),
             r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    for (const QString &e : before)
        QCOMPARE(read_file(dir.filePath(e)), contents[e]);
    QVERIFY(QFile::remove(input));
    QCOMPARE(run_tool(kPieceout, {chunk(input, 1), input}).exitCode, 0);
}

void TstConsoleTools::killedLeavesNothing()
{
    // An output is an unnamed file until it is complete: even a kill -9 leaves nothing. sumtally
    // creates its output before reading; a 4 GiB sparse input keeps it reading for a while.
    QTemporaryDir dir, logs;
    write_file(dir.filePath("big"), "");
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(4) << 30));
    const QStringList before = entries(dir.path());
    const pid_t pid = start_tool(kSumtally, {"big", "Y", "sums"}, dir.path(), logs.filePath("err"));
    // Once the tool holds an output file in the folder, kill it.
    const QString prefix = QFileInfo(dir.path()).canonicalFilePath() + "/";
    bool writing = false;
    QElapsedTimer waited;
    waited.start();
    while (!writing && waited.elapsed() < 20000 && waitpid(pid, nullptr, WNOHANG) == 0) {
        const QString fds = QString("/proc/%1/fd").arg(pid);
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t n = readlink(QFile::encodeName(fds + "/" + fd).constData(), target, sizeof target);
            const QString link = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
            if (link.startsWith(prefix) && !link.endsWith("/big"))
                writing = true;
        }
        QThread::usleep(1000);
    }
    kill(pid, SIGKILL);
    wait_tool(pid);
    if (!writing)
        QSKIP("sumtally finished before it could be killed");
    QCOMPARE(entries(dir.path()), before);
}

void TstConsoleTools::joinMatchesEntriesByName()
{
    // A checksum file written by hand or another tool: entries in another order, chunk names
    // written "./v.bin.001": the chunks are found by name.
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    const QByteArray data = random_bytes(4000, 10);
    write_file(input, data);
    QCOMPARE(run_tool(kPieceout, {input, "1000", "B", "Y", input}).exitCode, 0);
    QVERIFY(QFile::remove(input));
    QList<QByteArray> lines = read_file(input + ".checksum").trimmed().split('\n');
    std::reverse(lines.begin(), lines.end());
    for (QByteArray &l : lines)
        l.replace("(v.bin.", "(./v.bin.");
    write_file(input + ".checksum", lines.join('\n') + "\n");
    const ToolRun r = run_tool(kPieceout, {chunk(input, 1), input});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("verified against"));
    QCOMPARE(read_file(input), data);
}

void TstConsoleTools::hugeChecksumFileRefusedEarly()
{
    // A checksum file of 1 GiB (sparse: quick to make) is refused with one line, under a memory
    // limit far below its size.
    QTemporaryDir dir;
    write_file(dir.filePath("v.001"), "abc");
    write_file(dir.filePath("v.checksum"), "");
    QVERIFY(QFile::resize(dir.filePath("v.checksum"), qint64(1) << 30));
    RunOptions options{dir.path()};
    options.memoryLimit = size_t(256) << 20;
    for (const QStringList &args : {QStringList{"v.001", "joined"}, QStringList{"--check", "v.checksum"}}) {
        const ToolRun r = run_tool(args.size() == 2 && args[0] == "--check" ? kSumtally : kPieceout, args,
                                   options);
        QCOMPARE(r.exitCode, 5);
        // Far below the file's size (AddressSanitizer alone may hold 256 MiB in its quarantine).
        QVERIFY2(r.peakMemory < (size_t(512) << 20), QByteArray::number(qulonglong(r.peakMemory)));
        QVERIFY2(r.err.contains("v.checksum: a line is longer than"), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
    }
    QCOMPARE(entries(dir.path()), (QStringList{"v.001", "v.checksum"}));
}

void TstConsoleTools::namesFromChecksumFilesAreEscaped_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("name");  // as written in the checksum file
    QTest::addColumn<QByteArray>("shown");
    const QByteArray title("\x1b]0;owned\x07\x1b[31m");
    QTest::newRow("join, escape sequences") << kPieceout << title << QByteArray("\\x1b]0;owned\\x07\\x1b[31m");
    QTest::newRow("join, escaped line break") << kPieceout << QByteArray("a\\nb") << QByteArray("a\\nb");
    QTest::newRow("join, long name") << kPieceout << QByteArray(4096, 'L') << QByteArray(4096, 'L');
    QTest::newRow("check, escape sequences") << kSumtally << title
                                             << QByteArray("\\x1b]0;owned\\x07\\x1b[31m: MISSING");
    QTest::newRow("check, escaped line break") << kSumtally << QByteArray("a\\nb")
                                               << QByteArray("a\\nb: MISSING");
    QTest::newRow("check, not UTF-8") << kSumtally << QByteArray("caf\xe9") << QByteArray("caf\\xe9: MISSING");
}

void TstConsoleTools::namesFromChecksumFilesAreEscaped()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    write_file(dir.filePath("v"), "abc");
    write_file(dir.filePath("v.001"), "abc");
    const QByteArray start = name.contains('\\') ? "\\" : "";
    const QByteArray sums = ") = 3\nADLER32 (%1) = 024d0127\nFLETCHER32 (%1) = " +
                            QByteArray::fromStdString(quarnel::hex8(reference_fletcher32("abc"))) + "\n";
    auto facts = [&](const QByteArray &n) {
        return start + "SIZE (" + n + QByteArray(sums).replace("%1", n).replace("\nA", "\n" + start + "A")
                                                     .replace("\nF", "\n" + start + "F");
    };
    // The name is a second whole-file entry beside "v", which the join names as the problem.
    write_file(dir.filePath("v.checksum"), facts("v") + facts("v.001") + facts(name));
    const QStringList args = tool == kPieceout ? QStringList{"v.001", "joined"}
                                               : QStringList{"--check", "v.checksum"};
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, false, {}});
    QCOMPARE(r.exitCode, tool == kPieceout ? 5 : 3);
    const QByteArray said = tool == kPieceout ? r.err : r.out;
    QVERIFY2(said.contains(shown), said.constData());
    QVERIFY2(safe_for_terminal(r.out + r.err), (r.out + r.err).constData());
    if (tool == kPieceout)
        QCOMPARE(r.err.count('\n'), 1);
}

void TstConsoleTools::checkListedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // on stdout, or on stderr when the file is refused
    QTest::newRow("all match") << "" << 0
                               << QStringList{"v: OK\n", "v.001: OK\n", "v.003: OK\n",
                                              "sumtally: 4 files checked", "4 OK, 0 FAILED, 0 MISSING"};
    QTest::newRow("changed") << "flip v.002" << 5
                             << QStringList{"v.002: FAILED (ADLER32 ", ", listed ", "v.003: OK\n",
                                            "3 OK, 1 FAILED, 0 MISSING"};
    QTest::newRow("longer") << "grow v.001" << 5 << QStringList{"v.001: FAILED (size 1001, listed 1000)\n"};
    QTest::newRow("missing") << "remove v.003" << 3 << QStringList{"v.003: MISSING\n", "v.002: OK\n"};
    QTest::newRow("changed and missing") << "flip v.002, remove v" << 5
                                         << QStringList{"v: MISSING\n", "2 OK, 1 FAILED, 1 MISSING"};
    QTest::newRow("a folder in its place") << "folder v.001" << 3
                                           << QStringList{"v.001: UNREADABLE (is a folder, not a file)\n"};
    QTest::newRow("malformed checksum file") << "garble" << 5 << QStringList{"set/v.checksum: line 1: "};
    QTest::newRow("no checksum file") << "remove v.checksum" << 3
                                      << QStringList{"set/v.checksum: No such file"};
}

void TstConsoleTools::checkListedFiles()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString set = dir.filePath("set");
    QVERIFY(QDir(dir.path()).mkdir("set"));
    write_file(set + "/v", random_bytes(3000, 11));
    QCOMPARE(run_tool(kPieceout, {"v", "1000", "B", "Y", "v"}, {set}).exitCode, 0);
    for (const QString &d : damage.split(", ", Qt::SkipEmptyParts)) {
        const QString what = d.section(' ', 0, 0), path = set + "/" + d.section(' ', 1);
        if (what == "flip") {
            QByteArray c = read_file(path);
            c[10] = char(c[10] ^ 0x10);
            write_file(path, c);
        } else if (what == "grow") {
            write_file(path, read_file(path) + "x");
        } else if (what == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (what == "folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(set).mkdir(d.section(' ', 1)));
        } else {
            write_file(set + "/v.checksum", "garbage\n");
        }
    }
    const QStringList before = entries(set);
    // Run from the folder above: names are found relative to the checksum file.
    const ToolRun r = run_tool(kSumtally, {"--check", "set/v.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    const QByteArray said = lines[0].startsWith("set/") ? r.err : r.out;
    for (const QString &l : lines)
        QVERIFY2(said.contains(l.toUtf8()), (r.out + r.err).constData());
    QCOMPARE(entries(set), before);
}

void TstConsoleTools::checkFilesOfSumtally()
{
    // A file saved by sumtally in another folder names "../in/...": checked from anywhere; a
    // file literally named --check is reached as ./--check.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/--check"), "abcdefgh");
    QCOMPARE(run_tool(kSumtally, {"./--check", "Y", "../out/x.check"}, {dir.filePath("in")}).exitCode, 0);
    QCOMPARE(read_file(dir.filePath("out/x.check")),
             QByteArray("SIZE (../in/--check) = 8\nADLER32 (../in/--check) = 0e000325\n"
                        "FLETCHER32 (../in/--check) = ebe19591\n"));
    ToolRun r = run_tool(kSumtally, {"--check", dir.filePath("out/x.check")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("../in/--check: OK\nsumtally: 1 file checked"), r.out.constData());
    write_file(dir.filePath("in/--check"), "abcdefgX");
    r = run_tool(kSumtally, {"--check", "out/x.check"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.startsWith("../in/--check: FAILED (ADLER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed 0e000325; FLETCHER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed ebe19591)\n"), r.out.constData());
    QCOMPARE(entries(dir.filePath("out")), QStringList{"x.check"});
}

QTEST_GUILESS_MAIN(TstConsoleTools)
#include "tst_console_tools.moc"
