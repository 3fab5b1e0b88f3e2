// pieceout, twinscan and sumtally run as processes on real files: round trips, reports, and every
// refusal and failure leaving the inputs intact and no partial output behind.
#include "console/common/checksum_file.h"
#include "tool_runner.h"

#include <QtTest>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString kPieceout = QStringLiteral(PIECEOUT_PATH);
const QString kTwinscan = QStringLiteral(TWINSCAN_PATH);
const QString kSumtally = QStringLiteral(SUMTALLY_PATH);

QByteArray random_bytes(qsizetype n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(rng());
    return b;
}

void write_file(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry, hidden ones (temporary outputs) included.
QStringList entries(const QString &dir)
{
    QStringList l = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

uint32_t adler_of(const QByteArray &b)
{
    return uint32_t(adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(b.constData()),
                            uInt(b.size())));
}

uint32_t fletcher_of(const QByteArray &b)
{
    uint32_t s1 = 0, s2 = 0;
    for (qsizetype i = 0; i < b.size(); i += 2) {
        const uint32_t w = uint8_t(b[i]) | (i + 1 < b.size() ? uint32_t(uint8_t(b[i + 1])) << 8 : 0);
        s1 = (s1 + w) % 65535;
        s2 = (s2 + s1) % 65535;
    }
    return (s2 << 16) | s1;
}

QString chunk(const QString &base, int i) { return base + QString::asprintf(".%03d", i); }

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
        QCOMPARE(parsed.entries[0].sums.adler32, adler_of(data));
        QCOMPARE(parsed.entries[0].sums.fletcher32, fletcher_of(data));
        for (int i = 1; i <= chunks; ++i) {
            const QByteArray c = read_file(chunk(input, i));
            QCOMPARE(QString::fromStdString(parsed.entries[i].name), QFileInfo(chunk(input, i)).fileName());
            QCOMPARE(parsed.entries[i].sums.adler32, adler_of(c));
            QCOMPARE(parsed.entries[i].sums.fletcher32, fletcher_of(c));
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
    QTest::newRow("sumtally help") << kSumtally << QStringList{"--help"} << 0 << "";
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
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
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
}

void TstConsoleTools::inputsAreNeverOutputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    for (const char *name : {"x.001", "x.002", "x.003", "x.checksum", "x.001.twinscan.txt"})
        write_file(dir.filePath(name), QByteArray(name) + " content");
    QVERIFY(QFile::link(dir.filePath("x.002"), dir.filePath("link")));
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
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("split, first chunk") << QStringList{"in", "2", "M", "Y", "in"} << "in.001";
    QTest::newRow("split, checksum file") << QStringList{"small", "100", "B", "Y", "small"}
                                          << "small.checksum";
    QTest::newRow("join") << QStringList{"part.001", "joined"} << "joined";
}

void TstConsoleTools::diskFullLeavesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3 << 20, 1);
    write_file(dir.filePath("in"), data);
    write_file(dir.filePath("part.001"), data.left(1 << 20));
    write_file(dir.filePath("part.002"), data.mid(1 << 20));
    write_file(dir.filePath("small"), data.left(300));
    const QStringList before = entries(dir.path());
    // A file size limit makes every write past it fail with EFBIG, as a full disk would; the
    // chunks of "small" fit in 100 bytes, its checksum file does not.
    const off_t limit = named.endsWith("checksum") ? 100 : off_t(1) << 20;
    const ToolRun r = run_tool(kPieceout, args, {dir.path(), limit});
    QCOMPARE(r.exitCode, 4);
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
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(16 << 20, 2));
    const QStringList before = entries(dir.path());
    // Thousands of small chunks keep the tool busy long enough to be interrupted halfway.
    const QByteArray program = QFile::encodeName(kPieceout);
    const QByteArray workDir = QFile::encodeName(dir.path());
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.constData()) != 0)
            _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(program.constData(), program.constData(), "in", "1", "K", "Y", "in", nullptr);
        _exit(127);
    }
    QElapsedTimer waited;
    waited.start();
    while (entries(dir.path()).size() < 10 && waited.elapsed() < 20000)
        QThread::usleep(200);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0)
        QSKIP("the split finished before the interrupt arrived");
    QCOMPARE(WEXITSTATUS(status), 130);
    QCOMPARE(entries(dir.path()), before);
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
    const uint32_t fletcher = fletcher_of(QByteArray(1, '\0') + tail); // zero words add nothing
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

QTEST_GUILESS_MAIN(TstConsoleTools)
#include "tst_console_tools.moc"
