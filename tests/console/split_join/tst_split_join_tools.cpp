// The split and join tool run as a process on real files: round trips, damaged sets refused, a
// re-split that replaces a set, races with other programs at the tool's pause points (a chunk
// changed after it was listed, the joined file changed before its read-back, a file appearing
// during a split), and a set that names one file twice.
#include "console/checksum_file/checksum_file.h"
#include "tests/console/reference_sums.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/temporary_files.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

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

// A harm done to a chunk while the join is stopped after listing the set.
enum class ChunkHarm { RewrittenInPlace, DeletedAndRecreated, Touched };

} // namespace

Q_DECLARE_METATYPE(ChunkHarm)

class TstSplitJoinTools : public QObject {
    Q_OBJECT
private slots:
    void splitJoinRoundTrip_data();
    void splitJoinRoundTrip();
    void joinRefusesDamagedSets_data();
    void joinRefusesDamagedSets();
    void resplitRemovesStaleChunksOnlyAfterAYes();
    void splitOfInputRewrittenMeanwhileFails();
    void fileAppearingDuringASplitUndoesIt();
    void resplitWithAnOldChunkThatCannotGo();
    void joinMatchesEntriesByName();
    void joinNeverSeesPartOfASet_data();
    void joinNeverSeesPartOfASet();
    void splitIntoAFolderIsRefused_data();
    void splitIntoAFolderIsRefused();
    void joinTakesOnlyTheChunksItListed_data();
    void joinTakesOnlyTheChunksItListed();
    void joinedFileChangedBeforeItsReadBack_data();
    void joinedFileChangedBeforeItsReadBack();
    void setNamingOneFileTwiceIsRefused_data();
    void setNamingOneFileTwiceIsRefused();
    void resplitAfterAKilledResplitJoins();
    void oneChunkIsNamedOnce();
    void joinTimeCountsTheWholeRun();
};

void TstSplitJoinTools::splitJoinRoundTrip_data()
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

void TstSplitJoinTools::splitJoinRoundTrip()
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
    const ToolRun split = run_tool(kSplitJoin, {input, size, unit, save, input});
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
    const ToolRun join = run_tool(kSplitJoin, {chunk(input, 1), chunk(input, 1)});
    QVERIFY2(join.exitCode == 0, join.err.constData());
    QCOMPARE(read_file(input), data);
    QByteArray chunksAfter;
    for (int i = 1; i <= chunks; ++i)
        chunksAfter += read_file(i < 1000 ? chunk(input, i) : input + "." + QString::number(i));
    QCOMPARE(chunksAfter, data); // the chunks are inputs of the join: untouched
    for (const QString &e : entries(dir.path()))
        QVERIFY2(!e.startsWith('.'), qPrintable(e));
}

void TstSplitJoinTools::joinRefusesDamagedSets_data()
{
    QTest::addColumn<Harms>("harms");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");
    QTest::newRow("missing middle chunk") << Harms{{Damage::Remove, "v.bin.002"}} << 3 << "v.bin.002";
    QTest::newRow("missing last chunk") << Harms{{Damage::Remove, "v.bin.004"}} << 3 << "v.bin.004";
    QTest::newRow("short chunk") << Harms{{Damage::Truncate, "v.bin.003"}} << 5 << "v.bin.003";
    QTest::newRow("changed chunk") << Harms{{Damage::Flip, "v.bin.002"}} << 5 << "v.bin.002";
    QTest::newRow("unlisted extra chunk") << Harms{{Damage::Extra, "v.bin.005"}} << 5 << "v.bin.005";
    QTest::newRow("malformed checksum file") << Harms{{Damage::Garble, "v.bin.checksum"}} << 8
                                             << "v.bin.checksum: line 1: ";
    QTest::newRow("first chunk missing") << Harms{{Damage::Remove, "v.bin.001"}} << 3 << "v.bin.001";
    QTest::newRow("gap, no checksum file")
        << Harms{{Damage::Remove, "v.bin.002"}, {Damage::Remove, "v.bin.checksum"}} << 3 << "v.bin.002";
}

void TstSplitJoinTools::joinRefusesDamagedSets()
{
    QFETCH(Harms, harms);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    const QByteArray data = random_bytes(4000, 9);
    QVERIFY(make_set(dir.path(), input, data, "1000", "B", "Y"));
    QVERIFY(QFile::remove(input));
    inflict(dir.path(), harms);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = entries(dir.path());
    QMap<QString, QByteArray> contents;
    for (const QString &e : before)
        contents[e] = read_file(dir.filePath(e));

    const ToolRun join = run_tool(kSplitJoin, {chunk(input, 1), chunk(input, 1)});
    QCOMPARE(join.exitCode, exitCode);
    QVERIFY2(join.err.contains(named.toUtf8()), join.err.constData());
    QCOMPARE(join.err.count('\n'), 1); // one line
    QCOMPARE(entries(dir.path()), before);
    for (const QString &e : before)
        QCOMPARE(read_file(dir.filePath(e)), contents[e]);
}

void TstSplitJoinTools::resplitRemovesStaleChunksOnlyAfterAYes()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    const QByteArray data = random_bytes(4000, 4);
    QVERIFY(make_set(dir.path(), input, data, "1000", "B", "Y"));
    const QByteArray oldSums = read_file(input + ".checksum");

    // Without a terminal nothing changes.
    ToolRun r = run_tool(kSplitJoin, {input, "2000", "B", "N", input});
    QCOMPARE(r.exitCode, 6);
    QCOMPARE(read_file(input + ".checksum"), oldSums);
    QCOMPARE(read_file(chunk(input, 4)), data.mid(3000));

    // With a yes the old .003, .004 and checksum file go, so a later join cannot pick them up.
    r = run_tool(kSplitJoin, {input, "2000", "B", "N", input}, {QString(), 0, true, "y"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(entries(dir.path()), (QStringList{"v", "v.001", "v.002"}));
    QVERIFY(QFile::remove(input));
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), input}).exitCode, 0);
    QCOMPARE(read_file(input), data);
}

void TstSplitJoinTools::splitOfInputRewrittenMeanwhileFails()
{
    // The input rewritten in place (same size) while split: chunks and sums would describe no
    // version of it, so the split fails and leaves nothing.
    QTemporaryDir dir;
    const QString input = dir.filePath("in");
    write_file(input, random_bytes(4 << 20, 7));
    // Its time stamp an hour back: the rewrite changes it, however coarse the clock.
    QFile f(input);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    const QStringList before = entries(dir.path());
    // Stopped once 32 of its 4096 chunks are written, long before it puts them in place.
    StartedTool split(kSplitJoin, {"in", "1", "K", "Y", "in"},
                      {dir.path(), 0, false, {}, false, -1, 0, 180, {"QUARNEL_TEST_PAUSE=split-32-chunks-written"}});
    QVERIFY(split.reached_pause_point());
    const int parked = parked_chunks(dir.path(), "in");
    QVERIFY2(parked >= 10 && parked < 4096, qPrintable(QString::number(parked)));
    QVERIFY(f.seek(2 << 20));
    QCOMPARE(f.write("X"), 1);
    QVERIFY(f.flush());
    split.resume();
    const ToolRun r = split.finish();
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains("in: changed while being read"), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
}

void TstSplitJoinTools::fileAppearingDuringASplitUndoesIt()
{
    // Another program writes a file of the last chunk's name while the split works: the split
    // keeps that file and takes back its own chunks, so no join can mix the two.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(4 << 20, 12));
    StartedTool split(kSplitJoin, {"in", "1", "K", "Y", "in"},
                      {dir.path(), 0, false, {}, false, -1, 0, 180, {"QUARNEL_TEST_PAUSE=split-32-chunks-written"}});
    QVERIFY(split.reached_pause_point());
    const int parked = parked_chunks(dir.path(), "in");
    QVERIFY2(parked >= 10 && parked < 4096, qPrintable(QString::number(parked)));
    write_file(dir.filePath("in.4096"), "foreign");
    split.resume();
    const ToolRun r = split.finish();
    QCOMPARE(r.exitCode, 6);
    QVERIFY2(r.err.contains("in.4096: appeared while working; not replaced; nothing was changed"),
             r.err.constData());
    QCOMPARE(entries(dir.path()), (QStringList{"in", "in.4096"}));
    QCOMPARE(read_file(dir.filePath("in.4096")), QByteArray("foreign"));
}

void TstSplitJoinTools::resplitWithAnOldChunkThatCannotGo()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    QVERIFY(make_set(dir.path(), input, random_bytes(4000, 8), "1000", "B", "Y"));
    const QStringList before = entries(dir.path());
    QMap<QString, QByteArray> contents;
    for (const QString &e : before)
        contents[e] = read_file(dir.filePath(e));
    if (!set_immutable(chunk(input, 4), true))
        QSKIP("the immutable flag needs root and a file system that has it");
    auto clear = qScopeGuard([&] { set_immutable(chunk(input, 4), false); });

    // .004 cannot be removed: the new set of two is not put in place over the old one.
    const ToolRun r = run_tool(kSplitJoin, {input, "2000", "B", "Y", input}, {QString(), 0, true, "y"});
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("v.004: could not remove the old file: Operation not permitted; nothing was "
                            "changed"),
             r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    for (const QString &e : before)
        QCOMPARE(read_file(dir.filePath(e)), contents[e]);
    QVERIFY(QFile::remove(input));
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), input}).exitCode, 0);
}

void TstSplitJoinTools::joinMatchesEntriesByName()
{
    // A checksum file written by hand or another tool: entries in another order, chunk names
    // written "./v.bin.001": the chunks are found by name.
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    const QByteArray data = random_bytes(4000, 10);
    QVERIFY(make_set(dir.path(), input, data, "1000", "B", "Y"));
    QVERIFY(QFile::remove(input));
    QList<QByteArray> lines = read_file(input + ".checksum").trimmed().split('\n');
    std::reverse(lines.begin(), lines.end());
    for (QByteArray &l : lines)
        l.replace("(v.bin.", "(./v.bin.");
    write_file(input + ".checksum", lines.join('\n') + "\n");
    const ToolRun r = run_tool(kSplitJoin, {chunk(input, 1), input});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("verified against"));
    QCOMPARE(read_file(input), data);
}

void TstSplitJoinTools::joinNeverSeesPartOfASet_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("with a checksum file") << "Y";
    QTest::newRow("without a checksum file") << "N";
}

void TstSplitJoinTools::joinNeverSeesPartOfASet()
{
    // A split of 20,000 chunks is stopped while it puts them in place, then killed (kill -9)
    // there: a join at either moment must not take what it finds for the set.
    QFETCH(QString, save);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(20000, 13));
    // Stopped at its pause point once the first file of the set is in place.
    StartedTool split(kSplitJoin, {"in", "1", "B", save, "in"},
                      {dir.path(), 0, false, {}, false, -1, 0, 300, {"QUARNEL_TEST_PAUSE=set-first-placed"}});
    // Any name of the set that is not temporary: the split has begun to put the set in place.
    const QStringList published{"in.001", "in.checksum", "in.20000", "in.10000"};
    const auto publishing = [&] {
        for (const QString &name : published)
            if (QFileInfo::exists(dir.filePath(name)))
                return true;
        return false;
    };
    QVERIFY(split.reached_pause_point());
    QVERIFY2(publishing(), "the split stopped before it put anything in place");
    QVERIFY2(!QFileInfo::exists(dir.filePath("in.001")) || !QFileInfo::exists(dir.filePath("in.20000")),
             "the split was stopped after it put its set in place");

    for (const char *moment : {"while the split puts its set in place", "after it was killed there"}) {
        const ToolRun join = run_tool(kSplitJoin, {"in.001", "joined"}, {dir.path()});
        QVERIFY2(join.exitCode != 0, moment);
        QCOMPARE(join.exitCode, 3);
        // The checksum file, put in place first, says that the rest of the set is there.
        QVERIFY2(join.err.contains(save == "Y" ? "in.001: No such file or directory; the rest of its set is there"
                                               : "in.001: No such file or directory"),
                 join.err.constData());
        QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
        if (QByteArray(moment).startsWith("while")) {
            kill(split.pid(), SIGKILL);
            split.resume();
            QCOMPARE(split.finish().signal, SIGKILL);
        }
    }
}

void TstSplitJoinTools::splitIntoAFolderIsRefused_data()
{
    // Run in work/ beside sub/; chunks named OUTPUT.001 would be hidden files, or land elsewhere.
    QTest::addColumn<QString>("output");
    QTest::newRow(".") << ".";
    QTest::newRow("..") << "..";
    QTest::newRow("sub/..") << "sub/..";
    QTest::newRow("sub/.") << "sub/.";
    QTest::newRow("a folder") << "sub";
    QTest::newRow("a name ending in /") << "sub/";
}

void TstSplitJoinTools::splitIntoAFolderIsRefused()
{
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("work/sub"));
    write_file(dir.filePath("work/in"), "0123456789");
    const QStringList above = entries(dir.path()), work = entries(dir.filePath("work"));
    const ToolRun r = run_tool(kSplitJoin, {"in", "4", "B", "Y", output}, {dir.filePath("work")});
    QCOMPARE(r.exitCode, 4);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(output.toUtf8() + ": is a folder; give the chunks a file name"), r.err.constData());
    QCOMPARE(entries(dir.path()), above);
    QCOMPARE(entries(dir.filePath("work")), work);
    QCOMPARE(entries(dir.filePath("work/sub")), QStringList());
}

void TstSplitJoinTools::joinTakesOnlyTheChunksItListed_data()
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

void TstSplitJoinTools::joinTakesOnlyTheChunksItListed()
{
    QFETCH(ChunkHarm, harm);
    QFETCH(QString, save);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3000, 1);
    QVERIFY(make_set(dir.path(), "in", data, "1000", "B", save, "o"));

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
    QCOMPARE(r.err, QByteArray(kSplitJoinName.toUtf8() + ": o.002: replaced or changed while the set was read\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
}

void TstSplitJoinTools::joinedFileChangedBeforeItsReadBack_data()
{
    QTest::addColumn<bool>("changed"); // a byte of the written file, before the join reads it back
    QTest::newRow("untouched") << false;
    QTest::newRow("a byte changed meanwhile") << true;
}

void TstSplitJoinTools::joinedFileChangedBeforeItsReadBack()
{
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3000, 2);
    QVERIFY(make_set(dir.path(), "in", data, "1000", "B", "Y", "o"));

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
        QCOMPARE(r.err, QByteArray(kSplitJoinName.toUtf8() + ": joined: the joined file does not match the sums "
                                                         "in o.checksum; nothing written\n"));
        QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
    }
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstSplitJoinTools::setNamingOneFileTwiceIsRefused_data()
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

void TstSplitJoinTools::setNamingOneFileTwiceIsRefused()
{
    QFETCH(QString, link);
    QFETCH(bool, symbolic);
    QFETCH(QString, save);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "in", random_bytes(3000, 2), "1000", "B", save, "o"));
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

void TstSplitJoinTools::resplitAfterAKilledResplitJoins()
{
    // The issue's case: a re-split of 7 chunks into 4 killed after it moved the old first chunk
    // and the old .005 aside; the next re-split must find .006 and .007 (the join's rule: a gap
    // of up to ten numbers), name them in its question and remove them, so that the set joins.
    QTemporaryDir dir;
    const QByteArray oldData = random_bytes(14, 3), newData = random_bytes(8, 4);
    write_file(dir.filePath("new"), newData);
    QVERIFY(make_set(dir.path(), "old", oldData, "2", "B", "N", "o"));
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

void TstSplitJoinTools::oneChunkIsNamedOnce()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "abc");
    const ToolRun r = run_tool(kSplitJoin, {"in", "1", "K", "N", "o"}, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("into 1 chunk, o.001, in "), r.out.constData());
}

void TstSplitJoinTools::joinTimeCountsTheWholeRun()
{
    // The join's time (and so its rate) runs from its start: stopped for a second after listing
    // its chunks, before it checks them, it reports at least that second.
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "in", random_bytes(3000, 10), "1000", "B", "Y", "o"));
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

QTEST_GUILESS_MAIN(TstSplitJoinTools)
#include "tst_split_join_tools.moc"
