// The checksum tool run as a process: the lines it prints and saves, names relative to the
// checksum file, and --check of the files it lists (a split's set too, moved or not).
#include "tests/console/expected_outputs.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_output.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

class TstChecksumTools : public QObject {
    Q_OBJECT
private slots:
    void movedSplitSetIsChecked();
    void printedChecksumLinesAreEscaped();
    void checkListedFiles_data();
    void checkListedFiles();
    void checkFilesSavedByTheChecksumTool();
    void checksumSaved();
    void printedLinesReadBack_data();
    void printedLinesReadBack();
    void blankLinesWithBlanksAreBlank();
};

void TstChecksumTools::checksumSaved()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/v.avi"), "abcdefgh");
    const ToolRun shown = run_tool(kChecksum, {"in/v.avi", "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(shown.out.startsWith("SIZE (in/v.avi) = 8\nADLER32 (in/v.avi) = 0e000325\n"
                                 "FLETCHER32 (in/v.avi) = ebe19591\n"));
    QCOMPARE(entries(dir.filePath("in")), QStringList{"v.avi"});

    // Names in the file are relative to the checksum file's folder.
    const ToolRun saved = run_tool(kChecksum, {"in/v.avi", "Y", "out/20060303_14.05.09_v.avi.check"},
                                   {dir.path()});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(read_file(dir.filePath("out/20060303_14.05.09_v.avi.check")),
             QByteArray("SIZE (../in/v.avi) = 8\nADLER32 (../in/v.avi) = 0e000325\n"
                        "FLETCHER32 (../in/v.avi) = ebe19591\n"
                        "SHA256 (../in/v.avi) = 9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab\n"));
    QCOMPARE(run_tool(kChecksum, {"in/v.avi", "Y", "out"}, {dir.path()}).exitCode, 4);
    QCOMPARE(entries(dir.filePath("out")), QStringList{"20060303_14.05.09_v.avi.check"});
}

void TstChecksumTools::checkListedFiles_data()
{
    QTest::addColumn<Harms>("harms");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Stream>("stream"); // stdout; stderr when the checksum file is refused
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all match") << Harms{} << 0 << Stream::Out
                               << QStringList{"v: OK\n", "v.001: OK\n", "v.003: OK\n",
                                              kChecksumName + ": 4 files checked",
                                              "4 OK, 0 FAILED, 0 MISSING"};
    QTest::newRow("changed") << Harms{{Damage::Flip, "v.002"}} << 5 << Stream::Out
                             << QStringList{"v.002: FAILED (ADLER32 ", ", listed ", "v.003: OK\n",
                                            "3 OK, 1 FAILED, 0 MISSING"};
    QTest::newRow("longer") << Harms{{Damage::Grow, "v.001"}} << 5 << Stream::Out
                            << QStringList{"v.001: FAILED (size 1001, listed 1000)\n"};
    QTest::newRow("missing") << Harms{{Damage::Remove, "v.003"}} << 3 << Stream::Out
                             << QStringList{"v.003: MISSING\n", "v.002: OK\n"};
    QTest::newRow("changed and missing") << Harms{{Damage::Flip, "v.002"}, {Damage::Remove, "v.003"}} << 5
                                         << Stream::Out
                                         << QStringList{"v.003: MISSING\n", "2 OK, 1 FAILED, 1 MISSING"};
    // The whole file of a split's set is checked when it is there, and not needed.
    QTest::newRow("whole file not there") << Harms{{Damage::Remove, "v"}} << 0 << Stream::Out
                                          << QStringList{"v: NOT HERE (the whole file of the split; its "
                                                         "chunks are checked)\n",
                                                         "3 OK, 0 FAILED, 0 MISSING or unreadable, the "
                                                         "whole file not here\n"};
    QTest::newRow("whole file changed") << Harms{{Damage::Flip, "v"}} << 5 << Stream::Out
                                        << QStringList{"v: FAILED (ADLER32 "};
    QTest::newRow("a folder in its place")
        << Harms{{Damage::Folder, "v.001"}} << 3 << Stream::Out
        << QStringList{"v.001: UNREADABLE (is a folder, not a file)\n"};
    QTest::newRow("malformed checksum file") << Harms{{Damage::Garble, "v.checksum"}} << 8 << Stream::Err
                                             << QStringList{"set/v.checksum: line 1: "};
    QTest::newRow("no checksum file") << Harms{{Damage::Remove, "v.checksum"}} << 3 << Stream::Err
                                      << QStringList{"set/v.checksum: No such file"};
}

void TstChecksumTools::checkListedFiles()
{
    QFETCH(Harms, harms);
    QFETCH(int, exitCode);
    QFETCH(Stream, stream);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString set = dir.filePath("set");
    QVERIFY(QDir(dir.path()).mkdir("set"));
    QVERIFY(make_set(set, "v", random_bytes(3000, 11), "1000", "B", "Y"));
    inflict(set, harms);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = entries(set);
    // Run from the folder above: names are found relative to the checksum file.
    const ToolRun r = run_tool(kChecksum, {"--check", "set/v.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    for (const QString &l : lines)
        QVERIFY2(said(r, stream).contains(l.toUtf8()), (r.out + r.err).constData());
    QCOMPARE(entries(set), before);
}

void TstChecksumTools::checkFilesSavedByTheChecksumTool()
{
    // A file saved by the checksum tool in another folder names "../in/...": checked from
    // anywhere; a file literally named --check is reached as ./--check.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/--check"), "abcdefgh");
    QCOMPARE(run_tool(kChecksum, {"./--check", "Y", "../out/x.check"}, {dir.filePath("in")}).exitCode, 0);
    QCOMPARE(read_file(dir.filePath("out/x.check")),
             QByteArray("SIZE (../in/--check) = 8\nADLER32 (../in/--check) = 0e000325\n"
                        "FLETCHER32 (../in/--check) = ebe19591\n"
                        "SHA256 (../in/--check) = 9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab\n"));
    ToolRun r = run_tool(kChecksum, {"--check", dir.filePath("out/x.check")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("../in/--check: OK\n" + kChecksumName.toUtf8() + ": 1 file checked"),
             r.out.constData());
    write_file(dir.filePath("in/--check"), "abcdefgX");
    r = run_tool(kChecksum, {"--check", "out/x.check"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.startsWith("../in/--check: FAILED (ADLER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed 0e000325; FLETCHER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed ebe19591; SHA256 "), r.out.constData());
    QCOMPARE(entries(dir.filePath("out")), QStringList{"x.check"});
}

void TstChecksumTools::movedSplitSetIsChecked()
{
    // The checksum file names the input by its file name alone: a set moved elsewhere still
    // checks, by its chunks; the whole file is checked when it is beside them.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("src"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    const QByteArray data = random_bytes(5000, 14);
    QVERIFY(make_set(dir.path(), "src/orig.bin", data, "2", "K", "Y", "out/part"));
    QVERIFY(read_file(dir.filePath("out/part.checksum")).startsWith("SIZE (orig.bin) = 5000\n"));
    QVERIFY(QDir(dir.path()).rename("out", "moved"));

    ToolRun r = run_tool(kChecksum, {"--check", "moved/part.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("orig.bin: NOT HERE (the whole file of the split; its chunks are checked)\n"
                              "part.001: OK\npart.002: OK\npart.003: OK\n"),
             r.out.constData());
    QVERIFY2(r.out.contains("3 OK, 0 FAILED, 0 MISSING or unreadable, the whole file not here\n"),
             r.out.constData());

    // Joined beside the chunks, then changed: the whole file is checked.
    QCOMPARE(run_tool(kSplitJoin, {"moved/part.001", "moved/orig.bin"}, {dir.path()}).exitCode, 0);
    r = run_tool(kChecksum, {"--check", "moved/part.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("orig.bin: OK\n"), r.out.constData());
    QByteArray changed = data;
    changed[7] = char(changed[7] ^ 1);
    write_file(dir.filePath("moved/orig.bin"), changed);
    r = run_tool(kChecksum, {"--check", "moved/part.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.startsWith("orig.bin: FAILED (ADLER32 "), r.out.constData());
    // A missing chunk still fails the check.
    QVERIFY(QFile::remove(dir.filePath("moved/part.002")));
    r = run_tool(kChecksum, {"--check", "moved/part.checksum"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.contains("part.002: MISSING\n"), r.out.constData());

    // An input whose file name is that of a chunk of the set keeps its folders in the checksum
    // file, so that the join does not take it for one.
    QVERIFY(QFile::rename(dir.filePath("src/orig.bin"), dir.filePath("src/part.009")));
    QCOMPARE(run_tool(kSplitJoin, {"src/part.009", "2", "K", "Y", "moved/part"}, {dir.path(), 0, true, "y"}).exitCode, 0);
    QVERIFY(read_file(dir.filePath("moved/part.checksum")).startsWith("SIZE (../src/part.009) = 5000\n"));
    r = run_tool(kSplitJoin, {"moved/part.001", "joined"}, {dir.path()});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(read_file(dir.filePath("joined")), data);
}

void TstChecksumTools::printedChecksumLinesAreEscaped()
{
    // Printed, a name's control bytes are escaped as every name is shown (and read back so);
    // saved, the checksum file keeps the name's bytes.
    QTemporaryDir dir;
    const QByteArray name("a\x1b[2Jb\x07\x08");
    write_file(dir.filePath(QFile::decodeName(name)), "abcde");
    const QByteArray shown("\\a\\x1b[2Jb\\x07\\x08");
    const ToolRun printed = run_tool(kChecksum, {QFile::decodeName(name), "Y", "sums"}, {dir.path()});
    QCOMPARE(printed.exitCode, 0);
    QVERIFY2(printed.out.startsWith("\\SIZE (" + shown.mid(1) + ") = 5\n\\ADLER32 (" + shown.mid(1) +
                                    ") = 05c801f0\n"),
             printed.out.constData());
    QVERIFY2(safe_for_terminal(printed.out + printed.err), printed.out.constData());
    QCOMPARE(read_file(dir.filePath("sums")), checksum_lines(name, "abcde"));
    // What was printed, saved as a checksum file, checks the same file.
    write_file(dir.filePath("printed"), printed.out.left(printed.out.lastIndexOf("\\FLETCHER32")) +
                                            printed.out.mid(printed.out.lastIndexOf("\\FLETCHER32")).split('\n')[0] + "\n");
    const ToolRun check = run_tool(kChecksum, {"--check", "printed"}, {dir.path()});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.startsWith(shown + ": OK\n"), check.out.constData());
}

void TstChecksumTools::printedLinesReadBack_data()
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

void TstChecksumTools::printedLinesReadBack()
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

void TstChecksumTools::blankLinesWithBlanksAreBlank()
{
    QTemporaryDir dir;
    write_file(dir.filePath("f"), "abcde");
    const ToolRun sum = run_tool(kChecksum, {"f", "N"}, in_dir(dir.path()));
    QCOMPARE(sum.exitCode, 0);
    write_file(dir.filePath("f.sum"), " \n" + sum.out + "\t \n  \n");
    const ToolRun check = run_tool(kChecksum, {"--check", "f.sum"}, in_dir(dir.path()));
    QVERIFY2(check.exitCode == 0, check.err.constData());
}

QTEST_GUILESS_MAIN(TstChecksumTools)
#include "tst_checksum_tools.moc"
