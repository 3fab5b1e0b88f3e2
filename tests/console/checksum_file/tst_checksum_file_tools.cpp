// Checksum files the tools cannot use (console/checksum_file), for the join of a set and for
// --check alike: malformed, no file at all, or too large to read; each refused with one line.
#include "tests/console/expected_outputs.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a test arranges a checksum file next to a split's set.
enum class ChecksumFileKind { Fifo, Folder, DevZero };

} // namespace

Q_DECLARE_METATYPE(ChecksumFileKind)

class TstChecksumFileTools : public QObject {
    Q_OBJECT
private slots:
    void unusableChecksumFiles_data();
    void unusableChecksumFiles();
    void hugeChecksumFileRefusedEarly_data();
    void hugeChecksumFileRefusedEarly();
    void checksumFileThatIsNoFile_data();
    void checksumFileThatIsNoFile();
};

void TstChecksumFileTools::hugeChecksumFileRefusedEarly_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("join") << kSplitJoin << QStringList{"v.001", "joined"};
    QTest::newRow("check") << kChecksum << QStringList{"--check", "v.checksum"};
}

void TstChecksumFileTools::hugeChecksumFileRefusedEarly()
{
    // A checksum file of 1 GiB (sparse: quick to make) is refused with one line, under a memory
    // limit far below its size.
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    write_file(dir.filePath("v.001"), "abc");
    write_file(dir.filePath("v.checksum"), "");
    QVERIFY(QFile::resize(dir.filePath("v.checksum"), qint64(1) << 30));
    RunOptions options{dir.path()};
    options.memoryLimit = size_t(256) << 20;
    const ToolRun r = run_tool(tool, args, options);
    QCOMPARE(r.exitCode, 8);
    // Far below the file's size (AddressSanitizer alone may hold 256 MiB in its quarantine).
    QVERIFY2(r.peakMemory < (size_t(512) << 20), QByteArray::number(qulonglong(r.peakMemory)));
    QVERIFY2(r.err.contains("v.checksum: a line is longer than"), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(entries(dir.path()), (QStringList{"v.001", "v.checksum"}));
}

void TstChecksumFileTools::unusableChecksumFiles_data()
{
    // A checksum file that cannot be used says so with a status of its own (8), naming its line;
    // a byte-order mark at its start is no fault.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("text"); // the checksum file, from a good one ("<good>")
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const struct {
        QString tool, name;
    } tools[]{{kSplitJoin, "join"}, {kChecksum, "check"}};
    for (const auto &t : tools) {
        auto row = [&](const char *what, const QByteArray &text, int code, const QString &says) {
            QTest::newRow(qPrintable(t.name + ", " + what)) << t.tool << text << code << says;
        };
        row("empty file", "", 8, "v.checksum: lists no files");
        row("comments only", "# nothing\n\n", 8, "v.checksum: lists no files");
        // The line after the good file's: one for each fact written of each of its three files.
        const QString next = "line " + QString::number(3 * written_facts().size() + 1);
        row("one bad line", "<good>SIZE v.003 = 5\n", 8, "v.checksum: " + next + ": not of the form TAG (name) = value, nor DIGEST  name");
        row("a fact given twice", "<good>SIZE (v.001) = 5\n", 8, "v.checksum: " + next + ": SIZE of v.001 given twice");
        row("byte-order mark", "\xef\xbb\xbf<good>", 0, "");
    }
}

void TstChecksumFileTools::unusableChecksumFiles()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, text);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "v", "0123456789", "5", "B", "Y"));
    QVERIFY(QFile::remove(dir.filePath("v")));
    write_file(dir.filePath("v.checksum"), text.replace("<good>", read_file(dir.filePath("v.checksum"))));
    const QStringList before = entries(dir.path());
    const QStringList args = tool == kSplitJoin ? QStringList{"v.001", "joined"}
                                                : QStringList{"--check", "v.checksum"};
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode != 0) {
        QCOMPARE(r.err, (QFileInfo(tool).fileName() + ": " + says + "\n").toUtf8());
        QCOMPARE(entries(dir.path()), before);
    }
}

void TstChecksumFileTools::checksumFileThatIsNoFile_data()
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

void TstChecksumFileTools::checksumFileThatIsNoFile()
{
    QFETCH(QString, tool);
    QFETCH(ChecksumFileKind, kind);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    QVERIFY(make_set(dir.path(), "in", "0123456789", "5", "B", "N", "o"));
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

QTEST_GUILESS_MAIN(TstChecksumFileTools)
#include "tst_checksum_file_tools.moc"
