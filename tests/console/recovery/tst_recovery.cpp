// The plain functions of console/recovery: a set written, read back and rebuilt on files, a
// loss too large to rebuild, and the names damaged files are kept aside under.
#include "console/files/file_io.h"
#include "console/par2/combine.h"
#include "console/par2/create.h"
#include "console/par2/field.h"
#include "console/par2/packets.h"
#include "console/par2/reader.h"
#include "console/recovery/rebuild.h"
#include "console/recovery/repair.h"
#include "console/recovery/scan.h"
#include "tests/console/par2_sets.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_error.h"

#include <QtTest>

#include <cstring>
#include <functional>
#include <random>

using namespace quarnel;
using namespace quarnel::par2;
using namespace quarnel::par2::testing;

class TstRecovery : public QObject {
    Q_OBJECT
private slots:
    void writtenSetReadsAndRebuilds();
    void tooMuchLostIsNotRepairable();
    void keptAsideNames();
};

void TstRecovery::writtenSetReadsAndRebuilds()
{
    // The writer's set, in passes of little memory, read back; two slices lost and one file
    // gone, rebuilt in passes too.
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    const std::string bytes = random_string(3 * 5000 + 1234, 11);
    write_file("whole.bin", QByteArray::fromStdString(bytes));
    const InputFile in("whole.bin");
    std::vector<ProtectedFile> files;
    for (int i = 0; i < 4; ++i)
        files.push_back({"p.00" + std::to_string(i + 1), &in, uint64_t(i) * 5000,
                         std::min<uint64_t>(5000, bytes.size() - i * 5000)});
    const std::vector<SetFileName> names = set_file_names("p", 6);
    std::vector<SetFileOutput> outs;
    std::vector<NativeFile> fds;
    for (const SetFileName &n : names) {
        NativeFile fd = kNoFile;
        QVERIFY(!native::create_new(n.name, 0644, fd).failed());
        outs.push_back({n, fd, n.name});
    }
    write_recovery_set(files, 1000, outs, [](uint64_t) {}, 3 * 1024);
    for (const SetFileOutput &o : outs)
        QVERIFY(!native::close(o.fd).failed());
    for (int i = 0; i < 4; ++i)
        write_file(QString::fromStdString(files[i].name), QByteArray::fromStdString(bytes.substr(i * 5000, 5000)));

    // The writer's packets against the set made by the reference.
    std::vector<std::string> notes;
    const RecoverySet set = read_recovery_set("p.par2", notes);
    QCOMPARE(set.volumes.size(), names.size());
    QCOMPARE(set.recovery.size(), size_t(6));
    QCOMPARE(set.input_slices(), uint32_t(17));
    QVERIFY(set.complete());
    const MemorySet ref = memory_set(1000, {{"p.001", bytes.substr(0, 5000)}, {"p.002", bytes.substr(5000, 5000)},
                                            {"p.003", bytes.substr(10000, 5000)}, {"p.004", bytes.substr(15000)}},
                                     6);
    QCOMPARE(set.id, ref.setId);
    const QByteArray vol = read_file("p.vol3+3.par2");
    QVERIFY(vol.contains(QByteArray::fromStdString(ref.recovery[4])));

    QVERIFY(QFile::remove("p.003"));
    QByteArray damaged = read_file("p.001");
    damaged[2500] = char(damaged[2500] ^ 1);
    write_file("p.001", damaged);
    const SetScan scan = scan_set(set, "", [](uint64_t) {});
    QCOMPARE(scan.missingSlices, uint32_t(6));
    QVERIFY(scan.repairable());
    const std::vector<LostSlice> lost = lost_slices(scan);
    std::map<std::pair<size_t, uint32_t>, std::string> rebuilt;
    rebuild_lost(
        set, scan, lost,
        [&](size_t k, uint64_t from, const uint8_t *data, size_t len) {
            std::string &s = rebuilt[{lost[k].file, lost[k].slice}];
            QCOMPARE(s.size(), size_t(from));
            s.append(reinterpret_cast<const char *>(data), len);
        },
        [](uint64_t) {}, 2 * 1024);
    for (const LostSlice &l : lost) {
        const int chunk = std::stoi(set.files[l.file].desc.name.substr(2)) - 1;
        std::string want = bytes.substr(chunk * 5000 + l.slice * 1000, 1000);
        want.resize(1000, '\0');
        const std::pair<size_t, uint32_t> key(l.file, l.slice);
        QCOMPARE(rebuilt[key], want);
    }
}

void TstRecovery::tooMuchLostIsNotRepairable()
{
    // The same set with one slice more lost than there are recovery slices.
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    const std::string bytes = random_string(4 * 1000, 12);
    write_file("whole.bin", QByteArray::fromStdString(bytes));
    const InputFile in("whole.bin");
    std::vector<ProtectedFile> files;
    for (int i = 0; i < 4; ++i)
        files.push_back({"q.00" + std::to_string(i + 1), &in, uint64_t(i) * 1000, 1000});
    const std::vector<SetFileName> names = set_file_names("q", 2);
    std::vector<SetFileOutput> outs;
    for (const SetFileName &n : names) {
        NativeFile fd = kNoFile;
        QVERIFY(!native::create_new(n.name, 0644, fd).failed());
        outs.push_back({n, fd, n.name});
    }
    write_recovery_set(files, 500, outs, [](uint64_t) {});
    for (const SetFileOutput &o : outs)
        QVERIFY(!native::close(o.fd).failed());
    write_file("q.001", QByteArray::fromStdString(bytes.substr(0, 1000)));
    write_file("q.002", QByteArray::fromStdString(bytes.substr(1000, 1000)));
    write_file("q.004", QByteArray::fromStdString(bytes.substr(3000, 1000)));
    std::vector<std::string> notes;
    const RecoverySet set = read_recovery_set("q.par2", notes);
    QCOMPARE(set.recovery.size(), size_t(2));
    QVERIFY(scan_set(set, "", [](uint64_t) {}).repairable()); // q.003: 2 slices
    QByteArray damaged = read_file("q.004");
    damaged[999] = char(damaged[999] ^ 1);
    write_file("q.004", damaged);
    const SetScan scan = scan_set(set, "", [](uint64_t) {});
    QCOMPARE(scan.missingSlices, uint32_t(3));
    QVERIFY(!scan.repairable());
}

void TstRecovery::keptAsideNames()
{
    static QStringList taken;
    taken = {"a.damaged", "a.damaged.2"};
    const auto is_taken = [](const std::string &n) { return taken.contains(QString::fromStdString(n)); };
    QCOMPARE(kept_aside_name("a", is_taken), std::string("a.damaged.3"));
    QCOMPARE(kept_aside_name("b", is_taken), std::string("b.damaged"));
    QCOMPARE(shortfall(5, 3), std::string("2 more recovery slices are needed (5 lost, 3 found)"));
    QCOMPARE(shortfall(4, 3), std::string("1 more recovery slice is needed (4 lost, 3 found)"));
}

QTEST_GUILESS_MAIN(TstRecovery)
#include "tst_recovery.moc"
