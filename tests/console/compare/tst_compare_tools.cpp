// The compare tool run as a process: its report, shown and saved, byte to byte and by checksums.
#include "tests/console/expected_outputs.h"
#include "tests/console/staged_tools.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

// Each data row gives two file contents, a mode, the exit code and pieces of the report to look
// for. compareReports writes the contents into a fresh directory and runs the tool twice, with a
// last argument of N and then Y, expecting the same exit code from both. The first run must leave
// no report file; the second must save one that its output begins with. The inputs are read back
// at the end to show that comparing left them alone.
class TstCompareTools : public QObject {
    Q_OBJECT
private slots:
    void compareReports_data();
    void compareReports();
};

void TstCompareTools::compareReports_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    const QByteArray big = random_bytes(600000, 6);
    QByteArray changed = big;
    // XOR with a nonzero value changes the byte whatever it was, so exactly two bytes differ. The
    // second is the last of the file, which catches a comparison that drops the tail.
    changed[300001] = char(changed[300001] ^ 0xff);
    changed[599999] = char(changed[599999] ^ 0x01);
    QTest::newRow("identical") << big << big << "Y" << 0 << QStringList{"result: identical"};
    QTest::newRow("both empty") << QByteArray() << QByteArray() << "Y" << 0
                                << QStringList{"result: identical"};
    // The byte values come from the random data; uint8_t keeps a negative char from being
    // sign-extended, which would print 0x90 as ffffff90.
    QTest::newRow("two bytes differ")
        << big << changed << "Y" << 1
        << QStringList{QString::asprintf("first difference at offset 300001 (0x493e1): 0x%02x in the "
                                         "first file, 0x%02x in the second",
                                         uint8_t(big[300001]), uint8_t(changed[300001])),
                       "differing bytes: 2 of the 600000 bytes", "result: the files differ"};
    QTest::newRow("first byte differs") << QByteArray("abc") << QByteArray("xbc") << "Y" << 1
                                        << QStringList{"first difference at offset 0 (0x0): 0x61"};
    // Only the common length is counted: the 3 shared bytes agree, giving 0 of 3, and the 3 extra
    // bytes alone make the exit code 1.
    QTest::newRow("second longer") << QByteArray("abc") << QByteArray("abcdef") << "Y" << 1
                                   << QStringList{"differing bytes: 0 of the 3 bytes",
                                                  "the second file is 3 bytes longer"};
    QTest::newRow("first longer, checksums") << QByteArray("abcdef") << QByteArray("abcde") << "N" << 1
                                             << QStringList{"the first file is 1 byte longer\n"};
    QTest::newRow("one byte each") << QByteArray("a") << QByteArray("b") << "Y" << 1
                                   << QStringList{" (1 byte)\n", "differing bytes: 1 of the 1 byte both"};
    // Equal sums do not prove equal bytes: the result says what was compared.
    QTest::newRow("checksums equal") << QByteArray("abcde") << QByteArray("abcde") << "N" << 0
                                     << QStringList{"ADLER32:    05c801f0 first, 05c801f0 second",
                                                    "FLETCHER32: f04fc729 first, f04fc729 second",
                                                    "result: same size and checksums (not compared byte to byte)\n"};
    // The sizes match, so only the sums can tell: the low half of Adler-32 is 1 plus the bytes,
    // 0x1f0 for abcde and 0x1f1 for abcdf.
    QTest::newRow("checksums differ") << QByteArray("abcde") << QByteArray("abcdf") << "N" << 1
                                      << QStringList{"result: the files differ"};
}

void TstCompareTools::compareReports()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    // The subdirectory lets both inputs have the same file name, a, so only their paths tell them
    // apart.
    QVERIFY(QDir(dir.path()).mkdir("b"));
    write_file(dir.filePath("a"), first);
    write_file(dir.filePath("b/a"), second);
    const ToolRun shown = run_tool(kCompare, {"a", "b/a", mode, "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, exitCode);
    // Each piece is looked for on its own, so their order in the report is not checked.
    for (const QString &l : lines)
        QVERIFY2(shown.out.contains(l.toUtf8()), shown.out.constData());
    QVERIFY2(mode == "Y" || !shown.out.contains("identical"), shown.out.constData());
    // This has to come before the second run, which writes that very file.
    QVERIFY(!QFile::exists(dir.filePath(report_of("a"))));

    const ToolRun saved = run_tool(kCompare, {"a", "b/a", mode, "Y"}, {dir.path()});
    QCOMPARE(saved.exitCode, exitCode);
    // Only the start is compared, so the tool may print more after the report.
    QVERIFY(saved.out.startsWith(read_file(dir.filePath(report_of("a")))));
    QCOMPARE(read_file(dir.filePath("a")), first);
    QCOMPARE(read_file(dir.filePath("b/a")), second);
}

QTEST_GUILESS_MAIN(TstCompareTools)
#include "tst_compare_tools.moc"
