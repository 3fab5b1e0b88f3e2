// Recovery sets through the tools, held against Debian's par2 both ways: sets we make pass
// `par2 verify` and `par2 repair`; sets `par2 create` makes over chunks of coreutils' split are
// checked, joined through damage and repaired by ours. Chunks lost, damaged, too many; volumes
// missing; hostile sets; the damage each PERCENT survives, measured.
#include "console/par2/packets.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/temporary_files.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <sys/stat.h>

using namespace quarnel::par2;

namespace {

const QString kPar2 = QStringLiteral("/usr/bin/par2");

ToolRun par2(const QString &dir, const QStringList &args) { return run_tool(kPar2, args, in_dir(dir)); }

// Inverts the byte at `offset` of a file.
void flip(const QString &path, qint64 offset)
{
    QByteArray b = read_file(path);
    QVERIFY2(offset < b.size(), qPrintable(path));
    b[offset] = char(~b[offset]);
    write_file(path, b);
}

// Every file of the folder with its bytes: to show that a refused run changed nothing.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &e : entries(dir))
        files[e] = QFileInfo(dir + "/" + e).isFile() ? read_file(dir + "/" + e) : QByteArray("<not a file>");
    return files;
}

QStringList par2_files(const QString &dir)
{
    return QDir(dir).entryList({"*.par2"}, QDir::Files, QDir::Name);
}

// What a test does to a set before a tool sees it: chunks removed, bytes inverted (chunk, offset).
struct SetHarm {
    QList<int> removed;
    QList<QPair<int, qint64>> flipped;
    QStringList volumesRemoved; // file names
};

// `count` slices of 2 KiB damaged, one byte each, in the chunks given in turn, and chunk `lost` gone.
SetHarm damaged_slices(int lost, const QList<int> &chunks, int count)
{
    SetHarm h{{lost}, {}, {}};
    for (int k = 0; k < count; ++k)
        h.flipped.append({chunks[k % chunks.size()], qint64(k / chunks.size()) * 2048 + 7});
    return h;
}

void harm(const QString &dir, const QString &base, const SetHarm &h)
{
    for (const int c : h.removed)
        QVERIFY(QFile::remove(dir + "/" + chunk(base, c)));
    for (const auto &[c, offset] : h.flipped)
        flip(dir + "/" + chunk(base, c), offset);
    for (const QString &v : h.volumesRemoved)
        QVERIFY2(QFile::remove(dir + "/" + v), qPrintable(v));
}

// Splits `data` in `dir` with --recovery into chunks of size unit named `base`.001, ...
bool split_with_recovery(const QString &dir, const QByteArray &data, const QString &size, const QString &unit,
                         int percent, const QString &base = "v", const QString &save = "Y")
{
    write_file(dir + "/input.bin", data);
    const ToolRun r = run_tool(kSplitJoin, {"--recovery", QString::number(percent), "input.bin", size, unit, save, base},
                               in_dir(dir));
    if (r.exitCode != 0)
        qWarning("the split failed (%d): %s", r.exitCode, r.err.constData());
    return r.exitCode == 0;
}

} // namespace

Q_DECLARE_METATYPE(SetHarm)

class TstRecoveryTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ourSetsPassPar2_data();
    void ourSetsPassPar2();
    void joinThroughDamage_data();
    void joinThroughDamage();
    void par2SetsCheckJoinAndRepair_data();
    void par2SetsCheckJoinAndRepair();
    void repairKeepsDamagedFilesAside();
    void anyOneChunkCanBeLost();
    void damageEachPercentSurvives();
    void checkLines();
    void hostileSets();
    void resplitTakesTheOldSetAlong();
    void setsOfMoreFilesThanTheOpenFileLimit();
    void commandLines_data();
    void commandLines();
};

void TstRecoveryTools::initTestCase()
{
    QVERIFY2(QFileInfo(kPar2).isExecutable(), "Debian's par2 is the oracle of these tests: run scripts/setup-deps");
}

void TstRecoveryTools::ourSetsPassPar2_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("percent");
    QTest::addColumn<SetHarm>("harmDone");
    QTest::newRow("3 MiB in 1 MiB chunks, one lost") << 3 * 1048576 - 5 << "1" << "M" << 40 << SetHarm{{2}, {}, {}};
    QTest::newRow("odd chunk size, the last one damaged")
        << 3000001 << "1000001" << "B" << 10 << SetHarm{{}, {{3, 999990}}, {}};
    QTest::newRow("many small chunks, two lost") << 200000 << "1" << "K" << 5 << SetHarm{{7, 150}, {}, {}};
    QTest::newRow("one chunk, damaged twice") << 500000 << "1" << "M" << 3 << SetHarm{{}, {{1, 10}, {1, 400000}}, {}};
}

void TstRecoveryTools::ourSetsPassPar2()
{
    QFETCH(int, fileSize);
    QFETCH(QString, size);
    QFETCH(QString, unit);
    QFETCH(int, percent);
    QFETCH(SetHarm, harmDone);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(fileSize, uint32_t(fileSize));
    QVERIFY(split_with_recovery(dir.path(), data, size, unit, percent));
    const ToolRun verify = par2(dir.path(), {"verify", "-q", "v.par2"});
    QVERIFY2(verify.exitCode == 0, verify.out.right(2000).constData());
    const auto before = snapshot(dir.path());
    harm(dir.path(), "v", harmDone);
    const ToolRun repair = par2(dir.path(), {"repair", "-q", "v.par2"});
    QVERIFY2(repair.exitCode == 0, repair.out.right(2000).constData());
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(read_file(dir.filePath(it.key())), it.value());
}

void TstRecoveryTools::joinThroughDamage_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<SetHarm>("harmDone");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said"); // in the summary (0) or the error line
    // 5 chunks of 64 KiB and a last one of 10000 bytes, at 33 %: 32 slices of 2 KiB a chunk, 165
    // in all, 55 recovery slices in 6 volumes.
    QTest::newRow("whole") << "Y" << SetHarm{} << 0 << "joined 6 chunks into out.bin (330 KiB) in ";
    QTest::newRow("one chunk lost") << "Y" << SetHarm{{3}, {}, {}} << 0 << ", rebuilt 1 of 6 chunks from v.par2, verified against v.checksum";
    QTest::newRow("the first chunk lost") << "N" << SetHarm{{1}, {}, {}} << 0 << ", rebuilt 1 of 6 chunks from v.par2\n";
    QTest::newRow("damage over several chunks") << "Y" << SetHarm{{}, {{1, 5}, {2, 40000}, {4, 65535}, {5, 0}}, {}}
                                                 << 0 << ", rebuilt 4 of 6 chunks from v.par2";
    QTest::newRow("damage in the last short chunk") << "Y" << SetHarm{{}, {{6, 9999}}, {}} << 0
                                                     << ", rebuilt 1 of 6 chunks from v.par2";
    QTest::newRow("a chunk lost and the last damaged, volumes missing but enough left")
        << "Y" << SetHarm{{2}, {{6, 5000}}, {"v.vol00+01.par2", "v.vol01+02.par2"}} << 0
        << ", rebuilt 2 of 6 chunks from v.par2";
    QTest::newRow("two chunks lost: too much") << "Y" << SetHarm{{2, 4}, {}, {}} << 3
                                               << "chunks v.002, v.004 missing or damaged, and v.par2 cannot rebuild "
                                                  "them: 9 more recovery slices are needed (64 lost, 55 found); "
                                                  "nothing written";
    QTest::newRow("a chunk lost, another damaged: too much")
        << "Y" << damaged_slices(2, {4, 5}, 24) << 5
        << "cannot rebuild them: 1 more recovery slice is needed (56 lost, 55 found); nothing written";
    QTest::newRow("every volume gone") << "Y"
                                       << SetHarm{{3}, {}, {"v.vol00+01.par2", "v.vol01+02.par2", "v.vol03+04.par2",
                                                            "v.vol07+08.par2", "v.vol15+16.par2", "v.vol31+24.par2"}}
                                       << 3 << "32 more recovery slices are needed (32 lost, 0 found); nothing written";
}

void TstRecoveryTools::joinThroughDamage()
{
    QFETCH(QString, save);
    QFETCH(SetHarm, harmDone);
    QFETCH(int, code);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(5 * 65536 + 10000, 77);
    QVERIFY(split_with_recovery(dir.path(), data, "64", "K", 33, "v", save));
    QCOMPARE(par2_files(dir.path()), QStringList({"v.par2", "v.vol00+01.par2", "v.vol01+02.par2", "v.vol03+04.par2",
                                                  "v.vol07+08.par2", "v.vol15+16.par2", "v.vol31+24.par2"}));
    harm(dir.path(), "v", harmDone);
    const auto before = snapshot(dir.path());
    const ToolRun join = run_tool(kSplitJoin, {"v.001", "out.bin"}, in_dir(dir.path()));
    QVERIFY2(join.exitCode == code, join.err.constData());
    if (code == 0) {
        QVERIFY2(join.out.contains(said.toUtf8()), join.out.constData());
        QCOMPARE(read_file(dir.filePath("out.bin")), data);
        // No chunk changed on disk.
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(read_file(dir.filePath(it.key())), it.value());
    } else {
        QVERIFY2(join.err.startsWith(kSplitJoinName.toUtf8() + ": ") && join.err.endsWith(said.toUtf8() + "\n") &&
                     join.err.count('\n') == 1,
                 join.err.constData());
        QCOMPARE(snapshot(dir.path()), before);
    }
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstRecoveryTools::par2SetsCheckJoinAndRepair_data()
{
    QTest::addColumn<QStringList>("create"); // par2 create's options
    QTest::addColumn<SetHarm>("harmDone");
    QTest::addColumn<int>("checkCode");
    QTest::addColumn<int>("joinCode");
    // 7 chunks of 100000 bytes and one of 1 (coreutils split), a volume file of the set removed
    // where named.
    QTest::newRow("-s4000 -r30, one chunk lost") << QStringList{"-s4000", "-r30"} << SetHarm{{5}, {}, {}} << 3 << 0;
    QTest::newRow("-s65536 -r100, the last one-byte chunk lost")
        << QStringList{"-s65536", "-r100"} << SetHarm{{8}, {}, {}} << 3 << 0;
    QTest::newRow("-r1, one byte damaged") << QStringList{"-s20000", "-r1"} << SetHarm{{}, {{2, 777}}, {}} << 5 << 0;
    QTest::newRow("-n1: one volume file") << QStringList{"-s4000", "-r20", "-n1"} << SetHarm{{3}, {}, {}} << 3 << 0;
    QTest::newRow("-u: uniform volumes, two missing")
        << QStringList{"-s4000", "-r40", "-u", "-n4"} << SetHarm{{1}, {{6, 50}}, {"v.vol00+18.par2", "v.vol18+18.par2"}}
        << 5 << 0;
    QTest::newRow("-r5, two chunks lost: too much") << QStringList{"-s4000", "-r5"} << SetHarm{{2, 3}, {}, {}} << 3 << 3;
}

void TstRecoveryTools::par2SetsCheckJoinAndRepair()
{
    QFETCH(QStringList, create);
    QFETCH(SetHarm, harmDone);
    QFETCH(int, checkCode);
    QFETCH(int, joinCode);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(700001, 5);
    write_file(dir.filePath("input.bin"), data);
    const ToolRun split = run_tool("/usr/bin/split", {"-b", "100000", "-a", "3", "--numeric-suffixes=1", "input.bin", "v."},
                                   in_dir(dir.path()));
    QVERIFY2(split.exitCode == 0, split.err.constData());
    QStringList chunks;
    for (int i = 1; i <= 8; ++i)
        chunks << chunk("v", i);
    const ToolRun made = par2(dir.path(), QStringList{"create", "-q"} + create + QStringList{"v.par2"} + chunks);
    QVERIFY2(made.exitCode == 0, made.out.constData());
    QVERIFY(QFile::remove(dir.filePath("input.bin")));
    harm(dir.path(), "v", harmDone);
    const auto before = snapshot(dir.path());

    const ToolRun check = run_tool(kChecksum, {"--check", "v.par2"}, in_dir(dir.path()));
    QVERIFY2(check.exitCode == checkCode, check.out.constData());
    for (const int c : harmDone.removed)
        QVERIFY2(check.out.contains(chunk("v", c).toUtf8() + ": MISSING\n"), check.out.constData());
    QVERIFY(check.out.contains(joinCode == 0 ? ": can be repaired (" : ": cannot be repaired: "));

    const ToolRun join = run_tool(kSplitJoin, {"v.001", "out.bin"}, in_dir(dir.path()));
    QVERIFY2(join.exitCode == joinCode, join.err.constData());
    if (joinCode != 0) {
        QCOMPARE(snapshot(dir.path()), before);
        const ToolRun repair = run_tool(kSplitJoin, {"--repair", "v.par2"}, in_dir(dir.path()));
        QCOMPARE(repair.exitCode, joinCode);
        QVERIFY2(repair.err.contains("; nothing changed\n"), repair.err.constData());
        QCOMPARE(snapshot(dir.path()), before);
        return;
    }
    QCOMPARE(read_file(dir.filePath("out.bin")), data);
    QVERIFY(QFile::remove(dir.filePath("out.bin")));
    const ToolRun repair = run_tool(kSplitJoin, {"--repair", "v.par2"}, in_dir(dir.path()));
    QVERIFY2(repair.exitCode == 0, repair.err.constData());
    QByteArray joined;
    for (const QString &c : chunks)
        joined += read_file(dir.filePath(c));
    QCOMPARE(joined, data);
    const ToolRun verify = par2(dir.path(), {"verify", "-q", "v.par2"});
    QVERIFY2(verify.exitCode == 0, verify.out.constData());
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstRecoveryTools::repairKeepsDamagedFilesAside()
{
    QTemporaryDir dir;
    const QByteArray data = random_bytes(4 * 65536, 9);
    QVERIFY(split_with_recovery(dir.path(), data, "64", "K", 30));
    const QByteArray chunk2 = read_file(dir.filePath("v.002"));
    flip(dir.filePath("v.002"), 100);
    const QByteArray damaged = read_file(dir.filePath("v.002"));
    write_file(dir.filePath("v.002.damaged"), "an earlier one");
    QVERIFY(QFile::resize(dir.filePath("v.003"), 1000));
    const ToolRun repair = run_tool(kSplitJoin, {"--repair", "v.par2"}, in_dir(dir.path()));
    QVERIFY2(repair.exitCode == 0, repair.err.constData());
    QVERIFY2(repair.out.startsWith(kSplitJoinName.toUtf8() + ": repaired 2 files of v.par2 (65 of 256 slices rebuilt "
                                                               "from 65 recovery slices) in "),
             repair.out.constData());
    QVERIFY2(repair.out.endsWith("; damaged files kept as v.002.damaged.2, v.003.damaged\n"), repair.out.constData());
    QCOMPARE(read_file(dir.filePath("v.002")), chunk2);
    QCOMPARE(read_file(dir.filePath("v.002.damaged.2")), damaged);
    QCOMPARE(read_file(dir.filePath("v.002.damaged")), QByteArray("an earlier one"));
    QCOMPARE(QFileInfo(dir.filePath("v.003.damaged")).size(), 1000);
    QCOMPARE(read_file(dir.filePath("v.003")), data.mid(2 * 65536, 65536));
    const ToolRun again = run_tool(kSplitJoin, {"--repair", "v.par2"}, in_dir(dir.path()));
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, kSplitJoinName.toUtf8() + ": all 4 files of v.par2 are whole; nothing to repair\n");
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TstRecoveryTools::anyOneChunkCanBeLost()
{
    // 5 equal chunks at 20 % (= 100 / 5): whichever goes, the join rebuilds it.
    QTemporaryDir dir;
    const QByteArray data = random_bytes(5 * 40000, 3);
    QVERIFY(split_with_recovery(dir.path(), data, "40000", "B", 20));
    for (int lost = 1; lost <= 5; ++lost) {
        const QString name = dir.filePath(chunk("v", lost));
        QVERIFY(QFile::rename(name, name + ".away"));
        const ToolRun join = run_tool(kSplitJoin, {"v.001", "out.bin"}, in_dir(dir.path()));
        QVERIFY2(join.exitCode == 0, join.err.constData());
        QCOMPARE(read_file(dir.filePath("out.bin")), data);
        QVERIFY(QFile::remove(dir.filePath("out.bin")));
        QVERIFY(QFile::rename(name + ".away", name));
    }
}

void TstRecoveryTools::damageEachPercentSurvives()
{
    // 11 chunks of 64 KiB: 16 slices of 4 KiB a chunk, 176 in all. For each PERCENT, as many whole
    // chunks lost as its recovery slices cover join, one more does not; as many slices damaged
    // one byte each, scattered over the chunks, join, one more does not.
    const QByteArray data = random_bytes(11 * 65536, 11);
    struct Row {
        int percent, recovery, chunks;
    };
    for (const Row row : {Row{5, 9, 0}, Row{10, 18, 1}, Row{20, 36, 2}, Row{50, 88, 5}, Row{100, 176, 11}}) {
        QTemporaryDir dir;
        QVERIFY(split_with_recovery(dir.path(), data, "64", "K", row.percent));
        const ToolRun check = run_tool(kChecksum, {"--check", "v.par2"}, in_dir(dir.path()));
        QVERIFY2(check.out.contains("nothing to repair (" + QByteArray::number(row.recovery) + " recovery slices found)"),
                 check.out.constData());
        auto joins = [&] {
            const ToolRun join = run_tool(kSplitJoin, {"v.001", "out.bin"}, in_dir(dir.path()));
            const bool ok = join.exitCode == 0 && read_file(dir.filePath("out.bin")) == data;
            QFile::remove(dir.filePath("out.bin"));
            return ok;
        };
        auto restore = [&] {
            for (int c = 1; c <= 11; ++c)
                write_file(dir.filePath(chunk("v", c)), data.mid((c - 1) * 65536, 65536));
        };
        // Whole chunks lost.
        for (int c = 1; c <= row.chunks; ++c)
            QVERIFY(QFile::remove(dir.filePath(chunk("v", c))));
        QVERIFY2(joins(), qPrintable(QString("%1 %: %2 chunks lost").arg(row.percent).arg(row.chunks)));
        if (row.chunks < 11) {
            QVERIFY(QFile::remove(dir.filePath(chunk("v", row.chunks + 1))));
            QVERIFY2(!joins(), qPrintable(QString("%1 %: %2 chunks lost").arg(row.percent).arg(row.chunks + 1)));
        }
        restore();
        // Scattered slices, one byte each, the chunks in turn.
        auto damage_slices = [&](int count) {
            for (int k = 0; k < count; ++k)
                flip(dir.filePath(chunk("v", 1 + k % 11)), (k / 11) * 4096 + 123);
        };
        damage_slices(row.recovery);
        QVERIFY2(joins(), qPrintable(QString("%1 %: %2 slices damaged").arg(row.percent).arg(row.recovery)));
        if (row.recovery < 176) {
            restore();
            damage_slices(row.recovery + 1);
            QVERIFY2(!joins(), qPrintable(QString("%1 %: %2 slices damaged").arg(row.percent).arg(row.recovery + 1)));
        }
        qInfo("PERCENT %3d: %3d recovery slices; survives %2d of 11 whole chunks lost, or %3d of 176 slices damaged",
              row.percent, row.recovery, row.chunks, row.recovery);
    }
}

void TstRecoveryTools::checkLines()
{
    QTemporaryDir dir;
    QVERIFY(split_with_recovery(dir.path(), random_bytes(3 * 65536 + 5, 1), "64", "K", 40));
    QVERIFY(QFile::remove(dir.filePath("v.002")));
    flip(dir.filePath("v.004"), 2);
    const ToolRun check = run_tool(kChecksum, {"--check", "v.par2"}, in_dir(dir.path()));
    QCOMPARE(check.exitCode, 5);
    const QList<QByteArray> lines = check.out.split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], "v.001: OK");
    QCOMPARE(lines[1], "v.002: MISSING");
    QCOMPARE(lines[2], "v.003: OK");
    QCOMPARE(lines[3], "v.004: FAILED (1 of 1 slices damaged)");
    QVERIFY2(lines[4].startsWith(kChecksumName.toUtf8() + ": 4 files checked in ") &&
                 lines[4].endsWith(" s: 2 OK, 1 FAILED, 1 MISSING or unreadable"),
             lines[4].constData());
    QCOMPARE(lines[5], kChecksumName.toUtf8() + ": v.par2: can be repaired (65 slices lost, 78 recovery slices found)");
    // Too much lost: the line says how much more is needed.
    QVERIFY(QFile::remove(dir.filePath("v.004")));
    QVERIFY(QFile::remove(dir.filePath("v.001")));
    const ToolRun worse = run_tool(kChecksum, {"--check", "v.par2"}, in_dir(dir.path()));
    QCOMPARE(worse.exitCode, 3);
    QVERIFY2(worse.out.contains(": v.par2: cannot be repaired: 51 more recovery slices are needed (129 lost, 78 found)\n"),
             worse.out.constData());
}

void TstRecoveryTools::hostileSets()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("set"));
    const QString set = dir.filePath("set");
    // A set whose one file is named "../outside.bin": refused before anything is read or written.
    for (const std::string name : {"../outside.bin", "/tmp/abs.bin", "sub/x.bin"}) {
        FileDescription d;
        d.name = name;
        d.length = 4;
        d.hash = d.hash16k = md5_of("abcd");
        d.id = file_id(d.hash16k, d.length, d.name);
        const std::string body = main_body(4, {d.id});
        const Md5 id = md5_of(body);
        SliceCheck check{md5_of("abcd"), 0};
        const std::string bytes = make_packet(id, kMainType, body) +
                                  make_packet(id, kFileDescType, file_description_body(d)) +
                                  make_packet(id, kSliceChecksumType, slice_checksum_body(d.id, {check})) +
                                  make_packet(id, kRecoveryType, recovery_body_start(0) + "abcd");
        write_file(set + "/evil.par2", QByteArray::fromStdString(bytes));
        for (const QStringList &args : {QStringList{kSplitJoin, "--repair", "evil.par2"},
                                        QStringList{kChecksum, "--check", "evil.par2"}}) {
            const ToolRun r = run_tool(args[0], args.mid(1), in_dir(set));
            QCOMPARE(r.exitCode, 8);
            QVERIFY2(r.err.contains("which is not a plain file name in its folder; the set is not used"), r.err.constData());
        }
        QCOMPARE(entries(dir.path()), QStringList({"set"}));
        QCOMPARE(entries(set), QStringList({"evil.par2"}));
    }
    // Beside whole chunks, a set that cannot be used is said and the chunks joined without it.
    QVERIFY(QDir(set).mkdir("whole"));
    QVERIFY(make_set(set + "/whole", "in.bin", random_bytes(3000, 6), "1", "K", "Y", "w"));
    write_file(set + "/whole/w.par2", random_bytes(5000, 7));
    const ToolRun unusable = run_tool(kSplitJoin, {"w.001", "out.bin"}, in_dir(set + "/whole"));
    QVERIFY2(unusable.exitCode == 0, unusable.err.constData());
    QCOMPARE(unusable.err, kSplitJoinName.toUtf8() + ": w.par2: holds no main packet of a PAR2 set (not a PAR2 file, "
                                                     "or damaged); joining without it\n");
    QCOMPARE(read_file(set + "/whole/out.bin"), read_file(set + "/whole/in.bin"));
    QVERIFY(QDir(set + "/whole").removeRecursively());
    // A FIFO among the volumes is never opened for reading (the join does not hang on it); as
    // the named file it is refused at once.
    QVERIFY(QFile::remove(set + "/evil.par2"));
    const QByteArray data = random_bytes(3 * 65536, 2);
    QVERIFY(split_with_recovery(set, data, "64", "K", 40));
    QVERIFY(mkfifo(QFile::encodeName(set + "/v.vol99+01.par2").constData(), 0600) == 0);
    QVERIFY(QFile::remove(set + "/v.002"));
    const ToolRun join = run_tool(kSplitJoin, {"v.001", "out.bin"}, in_dir(set));
    QVERIFY2(join.exitCode == 0, join.err.constData());
    QVERIFY2(join.err.contains("v.vol99+01.par2: is not a regular file; skipped"), join.err.constData());
    QCOMPARE(read_file(set + "/out.bin"), data);
    const ToolRun fifo = run_tool(kChecksum, {"--check", "v.vol99+01.par2"}, in_dir(set));
    QCOMPARE(fifo.exitCode, 8);
    QCOMPARE(fifo.err, kChecksumName.toUtf8() + ": v.vol99+01.par2: is not a regular file\n");
    // Not PAR2 at all; a set truncated to its first packets.
    write_file(set + "/junk.par2", random_bytes(100000, 4));
    const ToolRun junk = run_tool(kSplitJoin, {"--repair", "junk.par2"}, in_dir(set));
    QCOMPARE(junk.exitCode, 8);
    QCOMPARE(junk.err, kSplitJoinName.toUtf8() + ": junk.par2: holds no main packet of a PAR2 set (not a PAR2 file, or damaged)\n");
}

void TstRecoveryTools::resplitTakesTheOldSetAlong()
{
    QTemporaryDir dir;
    QVERIFY(split_with_recovery(dir.path(), random_bytes(6 * 65536, 1), "64", "K", 50));
    QCOMPARE(par2_files(dir.path()).size(), 8);
    // Without --recovery the old set describes chunks that are no more: it is named and goes.
    write_file(dir.filePath("small.bin"), random_bytes(2 * 65536, 2));
    const ToolRun plain = run_tool(kSplitJoin, {"small.bin", "64", "K", "Y", "v"}, answering_yes(dir.path()));
    QVERIFY2(plain.exitCode == 0, plain.err.constData());
    // Named in the question with the old chunks (ten names, then how many more).
    QVERIFY2(plain.err.contains("v.par2 exists") && plain.err.contains("v.vol01+02.par2 exists") &&
                 plain.err.contains("and 5 more"),
             plain.err.constData());
    QCOMPARE(par2_files(dir.path()), QStringList());
    // A new set replaces an old one of other volumes.
    QVERIFY(split_with_recovery(dir.path(), random_bytes(6 * 65536, 1), "64", "K", 50) == false); // asks: no terminal
    const ToolRun again = run_tool(kSplitJoin, {"--recovery", "50", "input.bin", "64", "K", "Y", "v"}, answering_yes(dir.path()));
    QVERIFY2(again.exitCode == 0, again.err.constData());
    const ToolRun fewer = run_tool(kSplitJoin, {"--recovery", "5", "small.bin", "64", "K", "Y", "v"}, answering_yes(dir.path()));
    QVERIFY2(fewer.exitCode == 0, fewer.err.constData());
    QCOMPARE(par2_files(dir.path()),
             QStringList({"v.par2", "v.vol00+01.par2", "v.vol01+02.par2", "v.vol03+04.par2", "v.vol07+06.par2"}));
    const ToolRun verify = par2(dir.path(), {"verify", "-q", "v.par2"});
    QVERIFY2(verify.exitCode == 0, verify.out.constData());
}

void TstRecoveryTools::setsOfMoreFilesThanTheOpenFileLimit()
{
    // 1100 chunks, one lost: the join holds every chunk open, past a soft limit of 1024 (raised
    // to the hard one); where the hard limit is as low, it says so instead of taking the files it
    // could not open for lost ones.
    QTemporaryDir dir;
    const QByteArray data = random_bytes(11000, 8);
    QVERIFY(split_with_recovery(dir.path(), data, "10", "B", 5, "v", "N"));
    QVERIFY(QFile::remove(dir.filePath("v.500")));
    auto join_limited = [&](const char *limit) {
        return run_tool("/bin/sh", {"-c", QString("ulimit %1 1024 && exec \"$0\" v.001 out.bin").arg(limit), kSplitJoin},
                        in_dir(dir.path()));
    };
    const ToolRun soft = join_limited("-S -n");
    QVERIFY2(soft.exitCode == 0, soft.err.constData());
    QCOMPARE(read_file(dir.filePath("out.bin")), data);
    QVERIFY(QFile::remove(dir.filePath("out.bin")));
    const ToolRun hard = join_limited("-n");
    QCOMPARE(hard.exitCode, 3);
    QCOMPARE(hard.err, kSplitJoinName.toUtf8() + ": the set lists 1100 files, more than this process may hold open "
                                                 "at once (1024); raise the limit (ulimit -n)\n");
    QVERIFY(!QFile::exists(dir.filePath("out.bin")));
}

void TstRecoveryTools::commandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("--recovery 0") << QStringList{"--recovery", "0", "in", "1", "K", "N", "o"}
                                  << "--recovery takes a whole number from 1 to 100 (PERCENT), not \"0\"";
    QTest::newRow("--recovery 101") << QStringList{"--recovery", "101", "in", "1", "K", "N", "o"}
                                    << "--recovery takes a whole number from 1 to 100 (PERCENT), not \"101\"";
    QTest::newRow("--recovery 1e2") << QStringList{"--recovery", "1e2", "in", "1", "K", "N", "o"}
                                    << "--recovery takes a whole number from 1 to 100 (PERCENT), not \"1e2\"";
    QTest::newRow("--recovery with a join") << QStringList{"--recovery", "10", "x.001", "out"}
                                            << "--recovery PERCENT goes with the 5 words of a split, got 2";
    QTest::newRow("--repair alone") << QStringList{"--repair"} << "--repair needs its FILE after it";
    QTest::newRow("--repair and more") << QStringList{"--repair", "a.par2", "b"}
                                       << "--repair takes one recovery file (NAME.par2) and no other words";
    QTest::newRow("--repair with --recovery") << QStringList{"--recovery", "5", "--repair", "a.par2"}
                                              << "--repair takes one recovery file (NAME.par2) and no other words";
}

void TstRecoveryTools::commandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const ToolRun r = run_tool(kSplitJoin, args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(kSplitJoinName.toUtf8() + ": " + error.toUtf8() + "\n"), r.err.constData());
    // Without --recovery nothing of a recovery set is made.
    QTemporaryDir dir;
    write_file(dir.filePath("in.bin"), random_bytes(5000, 1));
    const ToolRun plain = run_tool(kSplitJoin, {"in.bin", "1", "K", "Y", "in.bin"}, in_dir(dir.path()));
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(par2_files(dir.path()), QStringList());
    QVERIFY(!plain.out.contains("recovery"));
}

QTEST_GUILESS_MAIN(TstRecoveryTools)
#include "tst_recovery_tools.moc"
