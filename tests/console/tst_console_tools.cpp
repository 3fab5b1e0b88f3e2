// The console tools run as processes on real files: round trips, reports, and every refusal and
// failure leaving the inputs intact and no partial output behind.
#include "common/console_tools.h"
#include "console/checksum_file/checksum_file.h"
#include "console/compare/compare.h"
#include "own_group.h"
#include "reference_sums.h"
#include "staged_tools.h"
#include "test_files.h"
#include "tool_runner.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <climits>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using quarnel::ConsoleTool;

// Where the compare tool saves its report on `first`, by the tool's own naming.
QString report_of(const QString &first)
{
    // The tool's own report_path() works on bytes, so the name goes to the file system's encoding
    // and comes back from it. An empty `first` yields just what the tool adds to a name; the
    // long-name rows subtract that length from 255 to get the longest input whose report can still
    // be created.
    return QFile::decodeName(QByteArray::fromStdString(quarnel::report_path(QFile::encodeName(first).toStdString())));
}

// QVERIFY in a helper records the failure but returns from the helper alone, so a caller that
// could not make its FIFO still runs on to its own checks.
void make_fifo(const QString &path) { QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0); }

QByteArray hex(uint32_t value) { return QByteArray::fromStdString(quarnel::hex8(value)); }

// The lines the checksum tool saves for a file named `name` holding `data`.
QByteArray checksum_lines(const QByteArray &name, const QByteArray &data)
{
    // The order of the four lines is part of what is compared: SIZE, ADLER32, FLETCHER32, SHA256.
    // The name goes in as raw bytes, with no escapes and no backslash at the start of a line, so
    // the result fits a saved file whose name has no line break or backslash in it, even when it
    // holds other control bytes.
    return "SIZE (" + name + ") = " + QByteArray::number(data.size()) + "\nADLER32 (" + name +
           ") = " + hex(reference_adler32(data)) + "\nFLETCHER32 (" + name + ") = " +
           hex(reference_fletcher32(data)) + "\nSHA256 (" + name + ") = " +
           QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n";
}

// The compare tool's byte to byte report on two identical files of `size` bytes.
QByteArray identical_report(const QString &first, const QString &second, int size)
{
    // The plural "bytes" is fixed in the text, while the tool writes "(1 byte)" for a file of one
    // byte, so `size` must not be 1. Both names appear as the tool was given them, not as absolute
    // paths.
    const QByteArray n = QByteArray::number(size);
    return kCompareName.toUtf8() + ": byte to byte comparison\nfirst file:  " + first.toUtf8() +
           " (" + n + " bytes)\nsecond file: " + second.toUtf8() + " (" + n +
           " bytes)\ndiffering bytes: 0 of the " + n + " bytes both files have\nresult: identical\n";
}

// Sets or clears the immutable flag (ext4 and others; needs root); false where not possible.
bool set_immutable(const QString &path, bool on)
{
    // Opening for reading is enough for the flag calls, and it is the only kind of open that still
    // works once the file is immutable; the same helper can therefore clear the flag it set.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    long flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the one bit changes: the flags read above are written back with it set or cleared, so
    // the file's other attributes survive. When reading them failed, `ok` is already false and the
    // call that sets flags is skipped.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~long(FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// No control byte but line ends, and no line longer than a shown name may be.
bool safe_for_terminal(const QByteArray &text)
{
    // Splitting at the line ends takes them out of the bytes checked, so a tab, a carriage return
    // or an escape byte in a line fails the text while a line break does not.
    for (const QByteArray &line : text.split('\n')) {
        // The limit leaves room for a name of 4096 bytes, which the join shows in full, plus the
        // words of the message around it.
        if (line.size() > 6000)
            return false;
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // count as below 0x20, which would reject every name with an accented letter.
        for (char c : line)
            if (uint8_t(c) < 0x20 || c == 0x7f)
                return false;
    }
    return true;
}

// Polls `done` every millisecond until it holds; false when it did not within timeoutMs.
bool wait_until(const std::function<bool()> &done, int timeoutMs)
{
    // The condition is tried before the clock is read, so one that already holds returns at once,
    // even with a timeout of 0. Time spent inside `done` counts toward the limit, and the limit is
    // only looked at between two tries.
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::usleep(1000);
    }
    return true;
}

// How many finished chunks a split into `dir` has parked under temporary names so far; -1 once
// anything else but `input` is there (the split has begun to put its set in place).
int parked_chunks(const QString &dir, const QString &input)
{
    // Relies on entries() listing names that start with a dot. With "in", one .run file and 32
    // .part files in the folder the answer is 32; a single "in.001" beside them turns it into -1.
    // Callers test a lower bound above zero, so -1 fails their check as well.
    int parked = 0;
    for (const QString &e : entries(dir)) {
        if (e.startsWith(".qbx-") && e.endsWith(".part"))
            ++parked;
        else if (e.startsWith(".qbx-") && e.endsWith(".run")) // the split's lock while it lives
            continue;
        else if (e != input)
            return -1;
    }
    return parked;
}

// Does the tool hold a file of `dir` open, other than `input`?
bool holds_file_in(pid_t pid, const QString &dir, const QString &input)
{
    // The links under /proc show resolved paths. The folder is resolved too, or a temporary folder
    // reached through a symbolic link would never match the prefix. The closing slash keeps a
    // sibling such as "dirX" from matching "dir". An unnamed file is listed under the folder it
    // was created in, so it is found although no entry of the folder shows it.
    const QString prefix = QFileInfo(dir).canonicalFilePath() + "/";
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink() adds no terminating zero, so its return value gives the length. The process
        // keeps running meanwhile and may close a descriptor between the listing and this call:
        // that gives -1, then an empty path, which matches nothing.
        const ssize_t n = readlink(QFile::encodeName(fds + "/" + fd).constData(), target, sizeof target);
        const QString link = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
        if (link.startsWith(prefix) && link != prefix + input)
            return true;
    }
    return false;
}

// What a test does to a file of a finished set before the tool sees it.
enum class Damage {
    // The damages differ in what can reveal them: Remove and Folder leave nothing to read,
    // Truncate and Grow show in the size, and Flip keeps the size so that only the sums can tell.
    Remove,   // the file is gone
    Truncate, // one byte shorter
    Grow,     // one byte longer
    Flip,     // one bit of its eleventh byte inverted
    Extra,    // a file that was not there
    Garble,   // no longer a checksum file
    Folder,   // a folder in its place
};
struct Harm {
    Damage damage;
    QString file; // in the set's folder
};
using Harms = QList<Harm>;

// The harms are applied in the order given. A QVERIFY that fails in here ends this function but
// not the test, so each caller asks QTest::currentTestFailed() afterwards and stops; otherwise it
// would judge the tool on a set that was never damaged as planned.
void inflict(const QString &dir, const Harms &harms)
{
    for (const Harm &h : harms) {
        const QString path = dir + "/" + h.file;
        switch (h.damage) {
        case Damage::Remove:
            QVERIFY(QFile::remove(path));
            break;
        case Damage::Truncate:
            // A chunk of 1000 bytes becomes 999, while its entry in the checksum file still says
            // 1000.
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 1));
            break;
        case Damage::Grow:
            // A chunk of 1000 bytes becomes 1001, the very numbers the check's "size 1001, listed
            // 1000" row looks for.
            write_file(path, read_file(path) + "x");
            break;
        case Damage::Flip: {
            // The file must hold at least 11 bytes, as index 10 is changed without a check. XOR
            // with a bit that is set always changes the byte, so the damage is real whatever the
            // random data was.
            QByteArray c = read_file(path);
            c[10] = char(c[10] ^ 0x10);
            write_file(path, c);
            break;
        }
        case Damage::Extra:
            write_file(path, "stray");
            break;
        case Damage::Garble:
            write_file(path, "garbage\n");
            break;
        case Damage::Folder:
            // The file has to go first: a folder cannot be created under a name that is taken.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(dir).mkdir(h.file));
            break;
        }
    }
}

// Where a tool says what the test looks for.
enum class Stream { Out, Err };

// Returns a reference into `r`, so the run has to outlive its use: pass a named ToolRun, not the
// result of a call made on the spot.
const QByteArray &said(const ToolRun &r, Stream stream) { return stream == Stream::Out ? r.out : r.err; }

} // namespace

// These let QTest::addColumn and QFETCH carry the two types in a test's table. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace, after both types
// are complete.
Q_DECLARE_METATYPE(Harms)
Q_DECLARE_METATYPE(Stream)

class TstConsoleTools : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test and cleanupTestCase() once after the last,
    // also when tests failed. Whether the group could be made is not checked here: the test that
    // needs it asks group_.made() and falls back to a group the user already belongs to.
    void initTestCase() { group_.make(); }
    void cleanupTestCase() { group_.remove(); }
    // Qt Test pairs a slot with the one of the same name plus _data: that one fills a table, and
    // the test then runs once per row with QFETCH reading the columns by name. A slot without such
    // a partner runs once. Each test makes its own temporary folder, so rows and tests do not
    // depend on one another's files.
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
    void joinNeverSeesPartOfASet_data();
    void joinNeverSeesPartOfASet();
    void movedSplitSetIsChecked();
    void checksumFileOfAnInputPastPathMax_data();
    void checksumFileOfAnInputPastPathMax();
    void splitIntoAFolderIsRefused_data();
    void splitIntoAFolderIsRefused();
    void replacedOutputKeepsItsModeAndGroup_data();
    void replacedOutputKeepsItsModeAndGroup();
    void unusableChecksumFiles_data();
    void unusableChecksumFiles();
    void namesShowOneWay_data();
    void namesShowOneWay();
    void printedChecksumLinesAreEscaped();
    void longNameErrorKeepsItsReason();

    void hugeChecksumFileRefusedEarly_data();
    void hugeChecksumFileRefusedEarly();
    void namesFromChecksumFilesAreEscaped_data();
    void namesFromChecksumFilesAreEscaped();
    void checkListedFiles_data();
    void checkListedFiles();
    void checkFilesSavedByTheChecksumTool();
    void oddNames();
    void compareReports_data();
    void compareReports();
    void checksumSaved();
    void filesOver4GiB();

private:
    OwnGroup group_; // a second group for the group case (made as root), removed at the end
};

// The chunk count is the file size divided by the chunk size, rounded up, with one chunk as the
// minimum. The rows sit on the borders of that rule: 999, 1000 and 1001 bytes in chunks of 1000
// give 1, 1 and 2.
void TstConsoleTools::splitJoinRoundTrip_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("save");
    QTest::addColumn<int>("chunks");
    // An empty file still makes one chunk, itself empty, so that there is a .001 to join from.
    QTest::newRow("empty file") << 0 << "10" << "B" << "Y" << 1;
    QTest::newRow("one byte") << 1 << "1" << "B" << "Y" << 1;
    QTest::newRow("one below a chunk") << 999 << "1000" << "B" << "Y" << 1;
    QTest::newRow("exactly a chunk") << 1000 << "1000" << "B" << "Y" << 1;
    QTest::newRow("one past a chunk") << 1001 << "1000" << "B" << "Y" << 2;
    QTest::newRow("one below three") << 2999 << "1000" << "B" << "N" << 3;
    QTest::newRow("exactly three") << 3000 << "1000" << "B" << "Y" << 3;
    // Six chunks of 777 bytes hold 4662, and the seventh takes the remaining 338.
    QTest::newRow("odd chunk size") << 5000 << "777" << "B" << "Y" << 7;
    // 6145 bytes in chunks of 3072: two full ones and a third holding a single byte.
    QTest::newRow("KiB") << 2 * 3072 + 1 << "3" << "K" << "Y" << 3;
    QTest::newRow("MiB") << 3 * 1048576 - 1 << "1" << "M" << "Y" << 3;
    QTest::newRow("chunk larger than file") << 4096 << "700" << "M" << "Y" << 1;
    // Three digits are the least a chunk number has, not the most: after .999 comes .1000. Sorted
    // as text, .1000 would come before .999, so this row also shows that the join goes by number.
    QTest::newRow("past 999 chunks") << 1003 << "1" << "B" << "N" << 1003;
}

// Splits a file, checks the chunks and the checksum file against the original data, then joins the
// chunks and compares again. The chunks are put together here by hand before the tool joins them,
// so a split and a join that were wrong in the same way could not cancel out.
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
    const ToolRun split = run_tool(kSplitJoin, {input, size, unit, save, input});
    QVERIFY2(split.exitCode == 0, split.err.constData());
    QCOMPARE(read_file(input), data);
    QByteArray joinedChunks;
    for (int i = 1; i <= chunks; ++i) {
        // From 1000 on, the number is written without padding, so the name is built here instead
        // of by chunk().
        const QString name = i < 1000 ? chunk(input, i) : input + "." + QString::number(i);
        QVERIFY2(QFile::exists(name), qPrintable(name));
        joinedChunks += read_file(name);
    }
    QCOMPARE(joinedChunks, data);
    // Catches an empty chunk too many: 3000 bytes in chunks of 1000 must stop at .003 and leave no
    // .004.
    QVERIFY(!QFile::exists(chunk(input, chunks + 1)));
    const qint64 unitBytes = unit == "B" ? 1 : unit == "K" ? 1024 : 1048576;
    // The first chunk is full unless the whole file is smaller: 3072 bytes for the KiB row, but
    // 4096, the file's own size, for the row with chunks of 700 MiB.
    QCOMPARE(QFileInfo(chunk(input, 1)).size(), qMin<qint64>(size.toLongLong() * unitBytes, fileSize));

    const QString sumPath = input + ".checksum";
    QCOMPARE(QFile::exists(sumPath), save == "Y");
    if (save == "Y") {
        const auto parsed = quarnel::parse_checksum_text(read_file(sumPath).toStdString());
        QCOMPARE(QString::fromStdString(parsed.error), QString());
        // Entry 0 is the whole file and entry i is chunk i, hence one entry more than there are
        // chunks. The loop below uses the same numbering.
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
    // Given the first chunk as OUTPUT, the join drops the .001 and writes video.avi. The original
    // was moved aside just before, because an existing output would need a yes and this run has no
    // terminal to give one.
    const ToolRun join = run_tool(kSplitJoin, {chunk(input, 1), chunk(input, 1)});
    QVERIFY2(join.exitCode == 0, join.err.constData());
    QCOMPARE(read_file(input), data);
    QByteArray chunksAfter;
    for (int i = 1; i <= chunks; ++i)
        chunksAfter += read_file(i < 1000 ? chunk(input, i) : input + "." + QString::number(i));
    QCOMPARE(chunksAfter, data); // the chunks are inputs of the join: untouched
    // Neither run may leave a temporary file behind, and those have names that start with a dot.
    for (const QString &e : entries(dir.path()))
        QVERIFY2(!e.startsWith('.'), qPrintable(e));
}

// Each row harms a set of four chunks of 1000 bytes with its checksum file, and names the exit
// status and the file the message must blame. 3 stands for a file that is not there, 5 for a set
// that does not match its checksum file, 8 for a checksum file that cannot be used.
void TstConsoleTools::joinRefusesDamagedSets_data()
{
    QTest::addColumn<Harms>("harms");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");
    QTest::newRow("missing middle chunk") << Harms{{Damage::Remove, "v.bin.002"}} << 3 << "v.bin.002";
    // Chunks .001 to .003 follow on without a gap and are all full, so nothing but the checksum
    // file can tell that a fourth belongs to the set.
    QTest::newRow("missing last chunk") << Harms{{Damage::Remove, "v.bin.004"}} << 3 << "v.bin.004";
    QTest::newRow("short chunk") << Harms{{Damage::Truncate, "v.bin.003"}} << 5 << "v.bin.003";
    QTest::newRow("changed chunk") << Harms{{Damage::Flip, "v.bin.002"}} << 5 << "v.bin.002";
    // The number follows on from .004, so a join that went by names alone would append the five
    // stray bytes; it is refused because no entry lists it.
    QTest::newRow("unlisted extra chunk") << Harms{{Damage::Extra, "v.bin.005"}} << 5 << "v.bin.005";
    QTest::newRow("malformed checksum file") << Harms{{Damage::Garble, "v.bin.checksum"}} << 8
                                             << "v.bin.checksum: line 1: ";
    QTest::newRow("first chunk missing") << Harms{{Damage::Remove, "v.bin.001"}} << 3 << "v.bin.001";
    // With the checksum file gone as well, it is .003 lying beyond the absent .002 that gives the
    // gap away.
    QTest::newRow("gap, no checksum file")
        << Harms{{Damage::Remove, "v.bin.002"}, {Damage::Remove, "v.bin.checksum"}} << 3 << "v.bin.002";
}

// Records every name and every byte of the damaged set, runs the join, and compares afterwards. A
// refusal has to come with the right status and one line naming the file, and must leave neither
// an output nor a temporary file.
void TstConsoleTools::joinRefusesDamagedSets()
{
    QFETCH(Harms, harms);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    const QByteArray data = random_bytes(4000, 9);
    write_file(input, data);
    QCOMPARE(run_tool(kSplitJoin, {input, "1000", "B", "Y", input}).exitCode, 0);
    // The join would write v.bin. Were it still there, the run would stop at the question about
    // replacing it, and the damage would not be what ended it.
    QVERIFY(QFile::remove(input));
    inflict(dir.path(), harms);
    // A failure inside inflict() only left that function, so the test has to stop here by itself.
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
    // The set had no v.bin before the join, so an equal listing also proves that no joined file
    // was left.
    QCOMPARE(entries(dir.path()), before);
    for (const QString &e : before)
        QCOMPARE(read_file(dir.filePath(e)), contents[e]);
}

// Status 2 is for a command line that cannot be carried out as written. The number of words
// chooses the action: two words mean a join and five a split, so a size written as "2 5" without
// quotes makes six and is told how many were expected.
void TstConsoleTools::badCommandLines_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("split/join, no words") << kSplitJoin << QStringList{} << 2 << "usage: " + kSplitJoinName;
    QTest::newRow("split, size 2 5") << kSplitJoin << QStringList{"in", "2", "5", "M", "Y", "out"} << 2
                                     << "expected 5 words";
    QTest::newRow("split, size abc") << kSplitJoin << QStringList{"in", "abc", "M", "Y", "out"} << 2
                                     << "positive whole number";
    QTest::newRow("split, size 0") << kSplitJoin << QStringList{"in", "0", "M", "Y", "out"} << 2
                                   << "positive whole number";
    // The number is 2 to the power of 64, one more than an unsigned 64-bit integer can hold. A
    // parser that wrapped around would read it as 0.
    QTest::newRow("split, size overflow")
        << kSplitJoin << QStringList{"in", "18446744073709551616", "B", "Y", "out"} << 2 << "too large";
    QTest::newRow("split, unit") << kSplitJoin << QStringList{"in", "5", "G", "Y", "out"} << 2
                                 << "B, K or M";
    QTest::newRow("split, flag") << kSplitJoin << QStringList{"in", "5", "M", "yes", "out"} << 2
                                 << "Y or N";
    QTest::newRow("join, not .001") << kSplitJoin << QStringList{"v.avi.002", "v.avi"} << 2 << ".001";
    QTest::newRow("join, .001 alone") << kSplitJoin << QStringList{".001", "v.avi"} << 2
                                      << "the first chunk must have a name before .001 (NAME.001): .001";
    QTest::newRow("compare, three words") << kCompare << QStringList{"a", "b", "Y"} << 2
                                          << "usage: " + kCompareName;
    QTest::newRow("compare, mode") << kCompare << QStringList{"a", "b", "X", "N"} << 2 << "Y or N";
    QTest::newRow("checksum, Y without output") << kChecksum << QStringList{"a", "Y"} << 2
                                                << "usage: " + kChecksumName;
    QTest::newRow("checksum, --check without a file") << kChecksum << QStringList{"--check"} << 2
                                                      << "--check takes one checksum file";
    QTest::newRow("checksum, help") << kChecksum << QStringList{"--help"} << 0
                                    << kChecksumName + " --check FILE";
    QTest::newRow("split/join, version") << kSplitJoin << QStringList{"--version"} << 0 << "";
}

// Runs in an empty folder, so that any file a refused command made would show. Help and version
// text must go to standard output with nothing on standard error, and a refusal the other way
// round, so that scripts can tell the two apart by stream as well as by status.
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

// The names are relative to the folder unusableInputs() fills: "a" is a good file, "sub" and
// "sub.001" are folders, "fifo" and "f.002" are FIFOs, and "nope" does not exist. Each row expects
// status 3 and a message that begins with the name of the input at fault.
void TstConsoleTools::unusableInputs_data()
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
    // f.001 is a regular file, so the join gets past its first input and has to check the kind of
    // the chunks that follow too.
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

// Builds one folder with every kind of bad input, runs the row's command in it and expects the
// listing unchanged. The names "out" and "out.001" never exist beforehand, so a leftover output
// would stand out.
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
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path()});
    // The tool has to end by itself with a status; a run ended by a signal has not refused
    // anything.
    QCOMPARE(r.signal, 0);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(read_file(dir.filePath("a")), QByteArray("abc"));
}

// Each row leads the tool to write over, or remove, a file it reads, by name, through a link or by
// another path. All of them end with status 2, as a wrong command line, before any question is
// asked.
void TstConsoleTools::inputsAreNeverOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    // Chunks of "x" start at x.001, which is the input itself.
    QTest::newRow("split onto the input's name") << kSplitJoin << QStringList{"x.001", "2", "B", "N", "x"};
    QTest::newRow("split checksum onto the input")
        << kSplitJoin << QStringList{"x.checksum", "2", "B", "Y", "x"};
    // The input holds 13 bytes, so chunks of 100 give x.001 alone. That makes x.002 and x.003
    // leftovers of an older, longer set, due for removal, and x.003 is the file being split.
    QTest::newRow("split stale chunk is the input") << kSplitJoin
                                                    << QStringList{"x.003", "100", "B", "N", "x"};
    // The checksum file names the input beside the chunks by its file name: one named like a
    // chunk of the set could not be told from the chunks.
    QTest::newRow("split of an input named like a chunk") << kSplitJoin
                                                          << QStringList{"x.099", "100", "B", "Y", "x"};
    QTest::newRow("join onto a chunk") << kSplitJoin << QStringList{"x.001", "x.002"};
    // "link" points to x.002, so the two names differ while the file is the same.
    QTest::newRow("join onto a chunk via a link") << kSplitJoin << QStringList{"x.001", "link"};
    QTest::newRow("join onto the checksum file") << kSplitJoin << QStringList{"x.001", "x.checksum"};
    // Named like a later chunk of its own set, the output would be taken in by the next join.
    QTest::newRow("join onto the next chunk's name") << kSplitJoin << QStringList{"x.001", "x.004"};
    QTest::newRow("join onto a far chunk's name") << kSplitJoin << QStringList{"x.001", "./x.1000"};
    QTest::newRow("join onto the next chunk, absolute") << kSplitJoin << QStringList{"x.001", "<dir>/x.004"};
    // The path goes down into "sub" and up again: a comparison of the text alone would not see
    // that it is the checksum file.
    QTest::newRow("join onto the checksum file through another path")
        << kSplitJoin << QStringList{"x.001", "sub/../x.checksum"};
    QTest::newRow("checksum onto the input") << kChecksum << QStringList{"x.001", "Y", "x.001"};
    QTest::newRow("report onto the other file")
        << kCompare << QStringList{"x.001", report_of("x.001"), "Y", "Y"};
    // The test makes the report's name for x.003 a link to x.003, so saving the report would write
    // into the first file compared.
    QTest::newRow("report onto the input via a link") << kCompare << QStringList{"x.003", "x.001", "Y", "Y"};
}

void TstConsoleTools::inputsAreNeverOutputs()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // x.099 is far enough from x.003 not to be a gap in the set.
    const QStringList files{"x.001", "x.002", "x.003", "x.checksum", report_of("x.001"), "x.099"};
    // Each file holds its own name, so an overwrite, a removal or a mix-up between two files shows
    // in the comparison at the end.
    for (const QString &name : files)
        write_file(dir.filePath(name), name.toUtf8() + " content");
    QVERIFY(QFile::link(dir.filePath("x.002"), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("x.003"), dir.filePath(report_of("x.003"))));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QStringList before = entries(dir.path());
    for (QString &a : args)
        a.replace("<dir>", dir.path());
    // A yes waits at the terminal, so a tool that merely asked would go ahead and end with 0.
    // Status 2 shows that the refusal is no matter of consent.
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, true, "y"}); // even a yes does not help
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(entries(dir.path()), before);
    for (const QString &name : files)
        QCOMPARE(read_file(dir.filePath(name)), name.toUtf8() + " content");
}

// Crosses three commands, each with an output that already exists, with six ways of answering.
// Only "y" and "yes" count as a yes, in any mix of cases and with blanks around them; anything
// else, or no terminal at all, keeps the old file.
void TstConsoleTools::existingOutputNeedsAYes_data()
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
        // Captures by reference, which holds because the lambda is called only within the same
        // turn of the loop, while `o` and `t` are alive.
        auto row = [&](const char *what, bool terminal, const QByteArray &answer, bool replaced) {
            QTest::newRow(qPrintable(t + " " + what))
                << o.tool << o.args << o.output << o.replacement << terminal << answer << replaced;
        };
        row("no terminal", false, QByteArray(), false);
        row("answer n", true, "n", false);
        // The answer sent is one blank, which must count as no answer and not as a yes.
        row("answer empty", true, " ", false);
        row("answer y", true, "y", true);
        row("answer yEs", true, " yEs", true);
        // Starting with "yes" is not enough: the whole answer is compared.
        row("answer yes please", true, "yes please", false);
    }
}

// Puts "old" under the output's name and runs the command. The listing is the same whether the
// file was replaced or kept, so it is checked for both cases, and only the contents and the status
// tell them apart.
void TstConsoleTools::existingOutputNeedsAYes()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("other"), "0123456789");
    write_file(dir.filePath("in.001"), "01234");
    write_file(dir.filePath("in.002"), "56789");
    write_file(dir.filePath(output), "old");
    const QStringList before = entries(dir.path());
    const ToolRun r = run_tool(tool, args, {dir.path(), 0, terminal, answer});
    QCOMPARE(entries(dir.path()), before);
    if (replaced) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(read_file(dir.filePath(output)), replacement);
    } else {
        // Status 6 means that an existing file was kept. The message says whether somebody
        // declined or there was nobody to ask.
        QCOMPARE(r.exitCode, 6);
        QCOMPARE(read_file(dir.filePath(output)), QByteArray("old"));
        QVERIFY2(r.err.contains(terminal ? "not replaced" : "no terminal to ask"), r.err.constData());
    }
    // The question goes to standard error, so it does not get mixed into output that is piped
    // elsewhere.
    if (terminal)
        QVERIFY(r.err.contains("[y/N]"));
}

// Splits 4000 bytes into four chunks, then again into two. The old .003 and .004 would follow on
// from the new .002 without a gap, so a join would append them: 2000 + 2000 + 1000 + 1000 bytes
// instead of 4000.
void TstConsoleTools::resplitRemovesStaleChunksOnlyAfterAYes()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    const QByteArray data = random_bytes(4000, 4);
    write_file(input, data);
    QCOMPARE(run_tool(kSplitJoin, {input, "1000", "B", "Y", input}).exitCode, 0);
    const QByteArray oldSums = read_file(input + ".checksum");

    // Without a terminal nothing changes.
    ToolRun r = run_tool(kSplitJoin, {input, "2000", "B", "N", input});
    QCOMPARE(r.exitCode, 6);
    QCOMPARE(read_file(input + ".checksum"), oldSums);
    QCOMPARE(read_file(chunk(input, 4)), data.mid(3000));

    // With a yes the old .003, .004 and checksum file go, so a later join cannot pick them up.
    r = run_tool(kSplitJoin, {input, "2000", "B", "N", input}, {QString(), 0, true, "y"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // This run was told not to save a checksum file, yet the old one goes as well: it lists four
    // chunks of 1000 bytes and would make the join refuse the new set.
    QCOMPARE(entries(dir.path()), (QStringList{"v", "v.001", "v.002"}));
    QVERIFY(QFile::remove(input));
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), input}).exitCode, 0);
    QCOMPARE(read_file(input), data);
}

// The input "in" has 3 MiB, part.001 and part.002 have 1 and 2 MiB, and the two short inputs have
// 300 bytes. `named` is the output that must be blamed, and it also selects the file size limit,
// so a new row has to fit that choice.
void TstConsoleTools::diskFullLeavesNothing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    // Chunks of 2 MiB give one of 2 MiB and one of 1 MiB. The second just fits the limit of 1 MiB,
    // so in.001 is the one that fails, whichever is written first.
    QTest::newRow("split, first chunk") << kSplitJoin << QStringList{"in", "2", "M", "Y", "in"} << "in.001";
    QTest::newRow("split, checksum file") << kSplitJoin << QStringList{"small", "100", "B", "Y", "small"}
                                          << "small.checksum";
    QTest::newRow("join") << kSplitJoin << QStringList{"part.001", "joined"} << "joined";
    // The name is 32 characters long and stands in each of the four lines of the checksum file:
    // 128 bytes for the names alone, past the limit of 100.
    QTest::newRow("checksum file") << kChecksum
                                   << QStringList{"an input with a name long enough", "Y", "sums"} << "sums";
    QTest::newRow("report") << kCompare << QStringList{"small", "in", "N", "Y"} << report_of("small");
}

// Runs each command under a limit it must hit while writing, and expects status 4, one line with
// the output's name, and the folder as it was. Outputs that were complete before the failure, such
// as the three chunks of "small", have to go too.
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
    // No signal: the tool has outlived SIGXFSZ and reports the failed write itself.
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
    // Declared after `dir`, so it runs first when the test ends, also through a failed check: the
    // file system is unmounted before the temporary folder is deleted.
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
    // The first chunks fitted and were written in full, but part of a set is of no use, so they
    // must be gone as well.
    QCOMPARE(entries(mnt), QStringList());
    QCOMPARE(read_file(dir.filePath("in")), data);
}

// Interrupts a long split in the middle and checks the status, the listing and the single line
// about what was removed. That line has to give the first names and then a count, so the test
// needs more outputs than are listed by name.
void TstConsoleTools::interruptRemovesPartialOutput()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(16 << 20, 2));
    const QStringList before = entries(dir.path());
    // 16384 chunks of 1 KiB; past 256 each is parked under a temporary name once written. The
    // line names ten outputs, then counts the rest: interrupt once more than ten exist, with the
    // tool stopped at its pause point after 32, so that most of the work certainly remains.
    RunOptions options{dir.path()};
    options.environment = {"QUARNEL_TEST_PAUSE=split-32-chunks-written"};
    StartedTool split(kSplitJoin, {"in", "1", "K", "Y", "in"}, options);
    QVERIFY(split.reached_pause_point());
    const int parked = parked_chunks(dir.path(), "in");
    // At least 30 is well above the ten names the message lists, and fewer than 16384 shows that
    // work was left. A result of -1, for a split already placing its set, fails here too.
    QVERIFY2(parked >= 30 && parked < 16384, qPrintable(QString::number(parked)));
    // Sent while the split is held at its pause point, so the interrupt is there before the work
    // goes on and the split cannot finish first.
    kill(split.pid(), SIGINT);
    split.resume();
    const ToolRun r = split.finish();
    // 128 plus 2, the number of SIGINT: the status shells use for a command ended by Ctrl-C.
    QCOMPARE(r.exitCode, 130);
    QCOMPARE(entries(dir.path()), before);
    QVERIFY2(r.err.startsWith(kSplitJoinName.toUtf8() + ": interrupted; removed the unfinished in.001, in.002"),
             r.err.constData());
    QVERIFY2(r.err.contains(" more\n"), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
}

void TstConsoleTools::interruptAtTheQuestionSaysNothing()
{
    // Ctrl-C at "[y/N]": nothing was under way, so there is nothing to report.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("sums"), "old");
    // The byte \x03 is what Ctrl-C types; the terminal turns it into SIGINT, so the tool is
    // interrupted the way a user at the keyboard would do it.
    const ToolRun r = run_tool(kChecksum, {"in", "Y", "sums"}, {dir.path(), 0, true, "\x03"});
    QCOMPARE(r.exitCode, 130);
    QVERIFY2(r.err.contains("[y/N]"), r.err.constData());
    QVERIFY2(!r.err.contains("interrupted"), r.err.constData());
    QCOMPARE(read_file(dir.filePath("sums")), QByteArray("old"));
    QCOMPARE(entries(dir.path()), (QStringList{"in", "sums"}));
}

// Takes one name with quotes, brackets, blanks and letters beyond ASCII through all three tools.
// Nothing in it needs escaping, so the checksum file must hold it letter by letter.
void TstConsoleTools::oddNames()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QString::fromUtf8("my \"odd\" 'name' (ü, Å, 名).bin"));
    const QByteArray data = random_bytes(10001, 5);
    write_file(input, data);
    QCOMPARE(run_tool(kSplitJoin, {input, "4", "K", "Y", input}).exitCode, 0);
    QVERIFY(QFile::rename(input, input + ".orig"));
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), chunk(input, 1)}).exitCode, 0);
    QCOMPARE(read_file(input), data);
    // The joined file against the original that was moved aside: the compare tool confirms what
    // the test has just checked itself.
    const ToolRun same = run_tool(kCompare, {input, input + ".orig", "Y", "N"});
    QCOMPARE(same.exitCode, 0);
    const ToolRun sums = run_tool(kChecksum, {input, "Y", input + ".check"});
    QCOMPARE(sums.exitCode, 0);
    QVERIFY(read_file(input + ".check").contains(QFileInfo(input).fileName().toUtf8()));
}

// `lines` are pieces the report must contain, not the whole of it. Status 0 means no difference
// was found and 1 that the files differ, so 1 is a result and not an error.
void TstConsoleTools::compareReports_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    const QByteArray big = random_bytes(600000, 6);
    QByteArray changed = big;
    // XOR with a value other than 0 always changes the byte. One change lies in the middle and the
    // other in the very last byte, at 599999, so a comparison that stopped early or lost its last
    // block would count 1 instead of 2.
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
    // Only the length both files have is compared byte by byte, here 3. The rest is reported as a
    // difference in length, so the count is 0 although the files differ.
    QTest::newRow("second longer") << QByteArray("abc") << QByteArray("abcdef") << "Y" << 1
                                   << QStringList{"differing bytes: 0 of the 3 bytes",
                                                  "the second file is 3 bytes longer"};
    QTest::newRow("first longer, checksums") << QByteArray("abcdef") << QByteArray("abcde") << "N" << 1
                                             << QStringList{"the first file is 1 byte longer\n"};
    // The singular is part of what is tested: "1 byte", not "1 bytes".
    QTest::newRow("one byte each") << QByteArray("a") << QByteArray("b") << "Y" << 1
                                   << QStringList{" (1 byte)\n", "differing bytes: 1 of the 1 byte both"};
    // Equal sums do not prove equal bytes: the result says what was compared.
    QTest::newRow("checksums equal") << QByteArray("abcde") << QByteArray("abcde") << "N" << 0
                                     << QStringList{"ADLER32:    05c801f0 first, 05c801f0 second",
                                                    "FLETCHER32: f04fc729 first, f04fc729 second",
                                                    "result: same size and checksums (not compared byte to byte)\n"};
    // The sizes are equal and one letter differs, so only the sums can show it.
    QTest::newRow("checksums differ") << QByteArray("abcde") << QByteArray("abcdf") << "N" << 1
                                      << QStringList{"result: the files differ"};
}

// Runs each comparison twice: first with the report shown only, when no report file may appear,
// then with it saved, when the shown text must begin with the very bytes of the file. The status
// has to be the same both times.
void TstConsoleTools::compareReports()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    // Both files are called "a", and the second lies in a folder of its own, so the report is
    // saved next to the first one.
    QVERIFY(QDir(dir.path()).mkdir("b"));
    write_file(dir.filePath("a"), first);
    write_file(dir.filePath("b/a"), second);
    const ToolRun shown = run_tool(kCompare, {"a", "b/a", mode, "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, exitCode);
    for (const QString &l : lines)
        QVERIFY2(shown.out.contains(l.toUtf8()), shown.out.constData());
    // In checksum mode the word "identical" may not appear at all, since equal sums are no proof
    // of it.
    QVERIFY2(mode == "Y" || !shown.out.contains("identical"), shown.out.constData());
    QVERIFY(!QFile::exists(dir.filePath(report_of("a"))));

    const ToolRun saved = run_tool(kCompare, {"a", "b/a", mode, "Y"}, {dir.path()});
    QCOMPARE(saved.exitCode, exitCode);
    QVERIFY(saved.out.startsWith(read_file(dir.filePath(report_of("a")))));
    QCOMPARE(read_file(dir.filePath("a")), first);
    QCOMPARE(read_file(dir.filePath("b/a")), second);
}

// Checks the checksum tool against fixed values worked out beforehand, first printed and then
// saved in another folder, and finally with a folder given as the output.
void TstConsoleTools::checksumSaved()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/v.avi"), "abcdefgh");
    const ToolRun shown = run_tool(kChecksum, {"in/v.avi", "N"}, {dir.path()});
    QCOMPARE(shown.exitCode, 0);
    // ADLER32 can be followed by hand: 1 plus the codes of a to h, 97 to 104, is 805 or 0x0325,
    // and the running totals 98, 196, 295 up to 805 add up to 3584 or 0x0e00. Printed lines use
    // the path as it was given.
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
    // "out" is a folder, so the output cannot be created under that name. The listing below shows
    // that nothing was put inside it instead.
    QCOMPARE(run_tool(kChecksum, {"in/v.avi", "Y", "out"}, {dir.path()}).exitCode, 4);
    QCOMPARE(entries(dir.filePath("out")), QStringList{"20060303_14.05.09_v.avi.check"});
}

// Two sparse files of 4 GiB and a little more, with one byte different near the end. The expected
// sums are worked out from the few bytes that are not zero, so the test itself need not read the
// files.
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
        // Seeking past the end and then writing leaves a hole that reads as zeros and takes up
        // hardly any space.
        QVERIFY(f.seek(hole));
        QCOMPARE(f.write(path == a ? tail : QByteArray("abXde")), tail.size());
    }
    const ToolRun sums = run_tool(kChecksum, {a, "N"});
    QCOMPARE(sums.exitCode, 0);
    // Over zeros the first half of the sum stays 1, so the second grows by 1 with each byte and
    // ends as the length modulo 65521. zlib's adler32() then goes on from that state over the five
    // bytes of the tail.
    const uLong zerosAdler = uLong((hole % 65521) << 16 | 1); // zeros keep s1 = 1, s2 += s1
    const uint32_t adler = uint32_t(adler32(zerosAdler, reinterpret_cast<const Bytef *>(tail.data()),
                                            uInt(tail.size())));
    // The hole has an odd length, so its last zero shares a 16-bit word with the "a" of the tail.
    // One zero in front of the tail gives the same words: 0a, bc, de.
    const uint32_t fletcher = reference_fletcher32(QByteArray(1, '\0') + tail); // zero words add nothing
    const QByteArray expected = "SIZE (" + a.toUtf8() + ") = " + QByteArray::number(hole + 5) +
                                "\nADLER32 (" + a.toUtf8() + ") = " +
                                QByteArray::fromStdString(quarnel::hex8(adler)) + "\nFLETCHER32 (" +
                                a.toUtf8() + ") = " + QByteArray::fromStdString(quarnel::hex8(fletcher));
    QVERIFY2(sums.out.startsWith(expected), sums.out.constData());

    const ToolRun cmp = run_tool(kCompare, {a, b, "Y", "N"});
    QCOMPARE(cmp.exitCode, 1);
    // The third byte of the tail differs, "c" against "X", or 0x63 against 0x58. The offset,
    // 4294971395, no longer fits 32 bits: cut to them it would show as 0x1003.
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
    QTest::addColumn<QByteArray>("first"); // what the first output holds
    // The lengths leave room for the endings: 251 plus the 4 of ".001", and 246 plus the 9 of
    // ".checksum", both make 255.
    const QString n251(251, 'n'), n246(246, 'c'), n255(255, 'o');
    const QString report(255 - report_of("").size(), 'r'); // its report's name takes 255 bytes
    // Ten bytes in chunks of 4 make three, so .001 and .003 are the first and the last of the set,
    // and the first holds "0123".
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

// A temporary name built by adding to the final one would be too long for these outputs. The test
// wants the outputs there, the first with the right contents, and no new entry that starts with a
// dot.
void TstConsoleTools::longNamesWork()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QStringList, outputs);
    QFETCH(QByteArray, first);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    // Has to be the same expression as `report` in the table, or the row about the report would
    // name a file that does not exist.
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

// The expected mode is what the inputs allow, without the execute bits and without the bits of the
// umask. An input of 0664 under umask 027 gives 0640, and one of 0755 under 022 gives 0644.
void TstConsoleTools::outputsNoMoreReadableThanInputs_data()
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
    // The first file is readable by everyone and the second is private. The report tells about
    // both, so the stricter of the two decides.
    QTest::newRow("report on a private file") << kCompare << QStringList{"other", "in", "Y", "Y"}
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
    // The modes are set after the contents are written, since a file of mode 0444 could no longer
    // be opened for writing by an ordinary user.
    for (const char *name : {"in", "part.001", "part.002"})
        QVERIFY(chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(inputMode)) == 0);
    QVERIFY(chmod(QFile::encodeName(dir.filePath("other")).constData(), 0644) == 0);
    const QStringList before = entries(dir.path());
    RunOptions options{dir.path()};
    options.umask = umask;
    const ToolRun r = run_tool(tool, args, options);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Counts the new files, so that the test cannot pass by finding nothing to check.
    int made = 0;
    for (const QString &e : entries(dir.path()))
        if (!before.contains(e)) {
            ++made;
            // Compared as octal text, so that a failure prints modes the way chmod takes them.
            QCOMPARE(QString::number(mode_of(dir.filePath(e)), 8), QString::number(outputMode, 8));
        }
    QVERIFY(made > 0);
}

// Status 7 says that the output file was kept but the summary could not be shown. A comparison
// that found a difference keeps its 1, because that result matters more to a caller.
void TstConsoleTools::closedStdoutAfterKeptOutputs_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("kept");
    QTest::newRow("checksum saved") << kChecksum << QStringList{"in", "Y", "sums"} << 7 << "sums";
    QTest::newRow("split") << kSplitJoin << QStringList{"in", "4", "B", "Y", "in"} << 7 << "in.checksum";
    QTest::newRow("files differ: that status stays") << kCompare << QStringList{"in", "other", "Y", "Y"}
                                                     << 1 << report_of("in");
}

// Starts the tool with its standard output closed. By the time it fails to print, the work has
// been done, so the file has to stay, unlike after any earlier failure.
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

// Holds the split at its pause point, changes one byte of the input in place and lets it go on.
// Status 3 puts the blame on the input, and all the chunks already written must be gone.
void TstConsoleTools::splitOfInputRewrittenMeanwhileFails()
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
    // Any offset would do, as would any byte: even if an X was there already, the write moves the
    // time stamp.
    QVERIFY(f.seek(2 << 20));
    QCOMPARE(f.write("X"), 1);
    // QFile keeps what is written in a buffer. Without the flush the change might reach the file
    // only after the split had finished, and the test would prove nothing.
    QVERIFY(f.flush());
    split.resume();
    const ToolRun r = split.finish();
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains("in: changed while being read"), r.err.constData());
    QCOMPARE(entries(dir.path()), before);
}

void TstConsoleTools::fileAppearingDuringASplitUndoesIt()
{
    // Another program writes a file of the last chunk's name while the split works: the split
    // keeps that file and takes back its own chunks, so no join can mix the two.
    QTemporaryDir dir;
    write_file(dir.filePath("in"), random_bytes(4 << 20, 12));
    // The braces fill RunOptions by position, up to the environment at the end. A member added or
    // moved in that struct shifts their meaning here and in the other tests that do the same,
    // without any error from the compiler as long as the types fit.
    StartedTool split(kSplitJoin, {"in", "1", "K", "Y", "in"},
                      {dir.path(), 0, false, {}, false, -1, 0, 180, {"QUARNEL_TEST_PAUSE=split-32-chunks-written"}});
    QVERIFY(split.reached_pause_point());
    const int parked = parked_chunks(dir.path(), "in");
    QVERIFY2(parked >= 10 && parked < 4096, qPrintable(QString::number(parked)));
    // 4 MiB in chunks of 1 KiB give 4096, so this is the last name of the set. It was free when
    // the split started, which means the split has to look again at the moment it puts its files
    // in place.
    write_file(dir.filePath("in.4096"), "foreign");
    split.resume();
    const ToolRun r = split.finish();
    QCOMPARE(r.exitCode, 6);
    QVERIFY2(r.err.contains("in.4096: appeared while working; not replaced; nothing was changed"),
             r.err.constData());
    // The stranger's file stays, and neither a chunk nor a checksum file of the split remains
    // beside it.
    QCOMPARE(entries(dir.path()), (QStringList{"in", "in.4096"}));
    QCOMPARE(read_file(dir.filePath("in.4096")), QByteArray("foreign"));
}

// Splits into four, makes the fourth chunk impossible to remove, and splits again into two with a
// yes. The old set has to be whole afterwards, byte for byte: a mixture of new .001 and .002 with
// old .003 and .004 would be worse than either set.
void TstConsoleTools::resplitWithAnOldChunkThatCannotGo()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("v");
    write_file(input, random_bytes(4000, 8));
    QCOMPARE(run_tool(kSplitJoin, {input, "1000", "B", "Y", input}).exitCode, 0);
    const QStringList before = entries(dir.path());
    QMap<QString, QByteArray> contents;
    for (const QString &e : before)
        contents[e] = read_file(dir.filePath(e));
    if (!set_immutable(chunk(input, 4), true))
        QSKIP("the immutable flag needs root and a file system that has it");
    // The flag has to be cleared before the temporary folder is deleted, as an immutable file
    // cannot be removed. Being declared after `dir`, the guard runs first, also when a check below
    // fails.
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
    // The old chunks still join and still match their checksum file, which shows that the set is
    // usable and not merely present.
    QCOMPARE(run_tool(kSplitJoin, {chunk(input, 1), input}).exitCode, 0);
}

void TstConsoleTools::killedLeavesNothing()
{
    // An output is an unnamed file until it is complete: even a kill -9 leaves nothing. The
    // checksum tool creates its output before reading; a sparse input of 256 GiB keeps it reading
    // for minutes, so it is certainly killed at work.
    QTemporaryDir dir;
    write_file(dir.filePath("big"), "");
    // Growing the file with resize() writes no data, so the 256 GiB are a hole and cost next to no
    // disk space.
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(256) << 30));
    const QStringList before = entries(dir.path());
    StartedTool sum(kChecksum, {"big", "Y", "sums"}, {dir.path()});
    // The wait ends when the tool holds something besides its input open in this folder, which is
    // the output it is working on. Killing it any sooner might only show that a tool which made
    // nothing leaves nothing.
    QVERIFY(wait_until([&] { return holds_file_in(sum.pid(), dir.path(), "big"); }, 60000));
    kill(sum.pid(), SIGKILL);
    // SIGKILL cannot be caught, so none of the tool's own cleaning up ran: the unchanged listing
    // comes from the kernel dropping a file that has no name.
    QCOMPARE(sum.finish().signal, SIGKILL);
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
    QCOMPARE(run_tool(kSplitJoin, {input, "1000", "B", "Y", input}).exitCode, 0);
    QVERIFY(QFile::remove(input));
    // Without trimmed() the line end at the close of the file would give an empty last item, which
    // reversing would put at the top.
    QList<QByteArray> lines = read_file(input + ".checksum").trimmed().split('\n');
    // Now the last chunk comes first and the whole file last, and within each entry SHA256 stands
    // before SIZE. Neither order may matter to the join.
    std::reverse(lines.begin(), lines.end());
    // The pattern includes the dot after "v.bin", so the chunks get the "./" while the whole
    // file's own lines, "(v.bin)", stay as they were.
    for (QByteArray &l : lines)
        l.replace("(v.bin.", "(./v.bin.");
    write_file(input + ".checksum", lines.join('\n') + "\n");
    const ToolRun r = run_tool(kSplitJoin, {chunk(input, 1), input});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // A join that found no matching entries might still give the right bytes, so the message has
    // to say that the set was verified.
    QVERIFY(r.out.contains("verified against"));
    QCOMPARE(read_file(input), data);
}

void TstConsoleTools::hugeChecksumFileRefusedEarly_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("join") << kSplitJoin << QStringList{"v.001", "joined"};
    QTest::newRow("check") << kChecksum << QStringList{"--check", "v.checksum"};
}

// The file is one hole of zeros without a line break, so to a reader it is a single line of 1 GiB.
// The tool must give up once the line is too long instead of collecting it in memory first.
void TstConsoleTools::hugeChecksumFileRefusedEarly()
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

// Each row gives a name as it stands in the checksum file and the text the tool must show for it.
// The join fails with 8 because the file then lists two whole files; the check gets through and
// reports the name as MISSING, with status 3.
void TstConsoleTools::namesFromChecksumFilesAreEscaped_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Stream>("stream"); // where the name is shown
    QTest::addColumn<int>("errLines");
    QTest::addColumn<QByteArray>("name");  // as written in the checksum file
    QTest::addColumn<QByteArray>("shown");
    // The name is a second whole-file entry beside "v", which the join names as the problem; the
    // check finds no such file.
    const QStringList join{"v.001", "joined"}, check{"--check", "v.checksum"};
    // To a terminal these bytes would mean "set the window title to owned, then write in red".
    // They must arrive as plain text such as \x1b.
    const QByteArray title("\x1b]0;owned\x07\x1b[31m");
    QTest::newRow("join, escape sequences") << kSplitJoin << join << 8 << Stream::Err << 1 << title
                                            << QByteArray("\\x1b]0;owned\\x07\\x1b[31m");
    QTest::newRow("join, escaped line break") << kSplitJoin << join << 8 << Stream::Err << 1
                                              << QByteArray("a\\nb") << QByteArray("a\\nb");
    // 4096 letters are still shown in full, on the one line of the error.
    QTest::newRow("join, long name") << kSplitJoin << join << 8 << Stream::Err << 1
                                     << QByteArray(4096, 'L') << QByteArray(4096, 'L');
    // The shown name has two backslashes in a row: the first marks the whole name as escaped and
    // the second starts \x1b.
    QTest::newRow("check, escape sequences") << kChecksum << check << 3 << Stream::Out << 0 << title
                                             << QByteArray("\n\\\\x1b]0;owned\\x07\\x1b[31m: MISSING\n");
    QTest::newRow("check, escaped line break") << kChecksum << check << 3 << Stream::Out << 0
                                               << QByteArray("a\\nb") << QByteArray("\n\\a\\nb: MISSING\n");
    // The single byte 0xe9 is an accented e in Latin-1 but no complete character in UTF-8, so it
    // is shown by its value.
    QTest::newRow("check, not UTF-8") << kChecksum << check << 3 << Stream::Out << 0
                                      << QByteArray("caf\xe9") << QByteArray("\n\\caf\\xe9: MISSING\n");
}

void TstConsoleTools::namesFromChecksumFilesAreEscaped()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(Stream, stream);
    QFETCH(int, errLines);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    write_file(dir.filePath("v"), "abc");
    write_file(dir.filePath("v.001"), "abc");
    // A backslash at the start of a line says that the name in it is escaped. Only the names
    // written with \n need it; the raw control bytes of `title` stand in the file as they are,
    // without the mark.
    const QByteArray start = name.contains('\\') ? "\\" : "";
    // All the entries describe "abc": 3 bytes, with ADLER32 halves 0x0127 (1 + 97 + 98 + 99 = 295)
    // and 0x024d (98 + 196 + 295 = 589). SHA256 is left out, and the check accepts entries without
    // it.
    const QByteArray sums = ") = 3\nADLER32 (%1) = 024d0127\nFLETCHER32 (%1) = " +
                            hex(reference_fletcher32("abc")) + "\n";
    // Puts the name in for each %1 and the mark, if there is one, in front of each of the three
    // lines. The later lines are found by a line break followed by A or F, so `n` may hold no real
    // line break.
    auto facts = [&](const QByteArray &n) {
        return start + "SIZE (" + n + QByteArray(sums).replace("%1", n).replace("\nA", "\n" + start + "A")
                                                     .replace("\nF", "\n" + start + "F");
    };
    write_file(dir.filePath("v.checksum"), facts("v") + facts("v.001") + facts(name));
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(said(r, stream).contains(shown), said(r, stream).constData());
    // Both streams are checked together, so a raw byte that slipped out on the stream the row does
    // not look at would be noticed too.
    QVERIFY2(safe_for_terminal(r.out + r.err), (r.out + r.err).constData());
    QCOMPARE(r.err.count('\n'), errLines);
}

// The set is "v" of 3000 bytes, its chunks v.001 to v.003 and v.checksum, so four files are
// listed. The check goes on after a bad file, which is why rows also look for the OK of a later
// one. A mismatch gives 5 and a missing or unreadable file 3.
void TstConsoleTools::checkListedFiles_data()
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
    // With both faults in one set the mismatch decides the status: 5, not 3.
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

// Lets the split tool make the set, harms it, and checks it from the folder above. Had the names
// been looked up from the working folder, every one of them would be missing. A check only reads,
// so the listing has to stay the same.
void TstConsoleTools::checkListedFiles()
{
    QFETCH(Harms, harms);
    QFETCH(int, exitCode);
    QFETCH(Stream, stream);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString set = dir.filePath("set");
    QVERIFY(QDir(dir.path()).mkdir("set"));
    write_file(set + "/v", random_bytes(3000, 11));
    QCOMPARE(run_tool(kSplitJoin, {"v", "1000", "B", "Y", "v"}, {set}).exitCode, 0);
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

// Saves the sums of a file in one folder to another, then checks them by an absolute path and by a
// relative one, before and after the file is changed.
void TstConsoleTools::checkFilesSavedByTheChecksumTool()
{
    // A file saved by the checksum tool in another folder names "../in/...": checked from
    // anywhere; a file literally named --check is reached as ./--check.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    write_file(dir.filePath("in/--check"), "abcdefgh");
    // The "./" keeps the word from being read as the option. The saved name is rebuilt from the
    // folder of the checksum file, so it comes out as ../in/--check.
    QCOMPARE(run_tool(kChecksum, {"./--check", "Y", "../out/x.check"}, {dir.filePath("in")}).exitCode, 0);
    QCOMPARE(read_file(dir.filePath("out/x.check")),
             QByteArray("SIZE (../in/--check) = 8\nADLER32 (../in/--check) = 0e000325\n"
                        "FLETCHER32 (../in/--check) = ebe19591\n"
                        "SHA256 (../in/--check) = 9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab\n"));
    ToolRun r = run_tool(kChecksum, {"--check", dir.filePath("out/x.check")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("../in/--check: OK\n" + kChecksumName.toUtf8() + ": 1 file checked"),
             r.out.constData());
    // The length is still 8, so the size cannot give the change away. All three sums have to be
    // reported, each with the value that was listed.
    write_file(dir.filePath("in/--check"), "abcdefgX");
    r = run_tool(kChecksum, {"--check", "out/x.check"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.startsWith("../in/--check: FAILED (ADLER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed 0e000325; FLETCHER32 "), r.out.constData());
    QVERIFY2(r.out.contains(", listed ebe19591; SHA256 "), r.out.constData());
    QCOMPARE(entries(dir.filePath("out")), QStringList{"x.check"});
}

void TstConsoleTools::joinNeverSeesPartOfASet_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("with a checksum file") << "Y";
    QTest::newRow("without a checksum file") << "N";
}

void TstConsoleTools::joinNeverSeesPartOfASet()
{
    // A split of 20,000 chunks is stopped while it puts them in place, then killed (kill -9)
    // there: a join at either moment must not take what it finds for the set.
    QFETCH(QString, save);
    QTemporaryDir dir;
    // One byte to a chunk makes 20,000 files, so placing them takes many steps and the pause falls
    // well inside that work.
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
    // With the first and the last chunk both in place, the moment the test is after would have
    // passed.
    QVERIFY2(!QFileInfo::exists(dir.filePath("in.001")) || !QFileInfo::exists(dir.filePath("in.20000")),
             "the split was stopped after it put its set in place");

    // The first round joins while the split is held at its pause point and then kills it; the
    // second joins what the dead split left behind. In both, in.001 has to be absent, so that a
    // join has nothing to begin with.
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
            // The kill is sent before the resume, so the split cannot place another file in
            // between.
            kill(split.pid(), SIGKILL);
            split.resume();
            QCOMPARE(split.finish().signal, SIGKILL);
        }
    }
}

void TstConsoleTools::movedSplitSetIsChecked()
{
    // The checksum file names the input by its file name alone: a set moved elsewhere still
    // checks, by its chunks; the whole file is checked when it is beside them.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("src"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    const QByteArray data = random_bytes(5000, 14);
    write_file(dir.filePath("src/orig.bin"), data);
    // 5000 bytes in chunks of 2048 make three, the last of 904. The input and the output lie in
    // different folders and have different names, so the checksum file cannot depend on either
    // being the same.
    QCOMPARE(run_tool(kSplitJoin, {"src/orig.bin", "2", "K", "Y", "out/part"}, {dir.path()}).exitCode, 0);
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
    // The changed whole file is still there, so this is a mismatch and a missing chunk at once,
    // and the mismatch sets the status.
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.contains("part.002: MISSING\n"), r.out.constData());

    // An input whose file name is that of a chunk of the set keeps its folders in the checksum
    // file, so that the join does not take it for one.
    QVERIFY(QFile::rename(dir.filePath("src/orig.bin"), dir.filePath("src/part.009")));
    // Written as part.009 alone, the input would look like a ninth chunk after a gap. The yes is
    // needed because the first split's chunks still have these names.
    QCOMPARE(run_tool(kSplitJoin, {"src/part.009", "2", "K", "Y", "moved/part"}, {dir.path(), 0, true, "y"}).exitCode, 0);
    QVERIFY(read_file(dir.filePath("moved/part.checksum")).startsWith("SIZE (../src/part.009) = 5000\n"));
    r = run_tool(kSplitJoin, {"moved/part.001", "joined"}, {dir.path()});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(read_file(dir.filePath("joined")), data);
}

namespace {

// A folder `depth` levels of 200-byte names deep below `top`, made and removed a level at a time:
// its path is longer than PATH_MAX, which no call takes whole.
class DeepFolder {
public:
    // Goes down one level at a time through descriptors, so each call sees a name of 200 bytes and
    // never the whole path. On any failure the loop ends and fd_ holds -1, which ok() reports.
    DeepFolder(const QString &top, int depth) : top_(QFile::encodeName(top)), depth_(depth)
    {
        int fd = open(top_.constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth_ && fd >= 0; ++i) {
            // The result is not looked at, because the openat() below fails if the folder is not
            // there.
            mkdirat(fd, level().constData(), 0755);
            const int next = openat(fd, level().constData(), O_RDONLY | O_DIRECTORY);
            // The parent is closed once its child is open, so the way down never holds more than
            // two descriptors, whatever the depth.
            close(fd);
            fd = next;
        }
        fd_ = fd;
    }
    ~DeepFolder()
    {
        if (fd_ >= 0)
            close(fd_);
        // Empties the whole of `top`, not only the chain of deep folders, because the tools may
        // have left files at any level. The object has to be destroyed before the QTemporaryDir it
        // lies in, which declaring it later takes care of.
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
    // Opens relative to the deep folder, so `name` can be short, or go up with "../". The `::`
    // before write is needed because this method hides the system call of the same name.
    void write(const char *name, const QByteArray &data) const
    {
        const int fd = openat(fd_, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        close(fd);
    }
    // One call reads at most 64 KiB, which is plenty for the checksum files here. A file that
    // cannot be opened or read gives the text "<missing>", so a test can tell it from an empty
    // one.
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
        // closedir() closes the descriptor it was given, while fd is needed for the calls relative
        // to this folder and is closed at the end, so the listing gets a duplicate.
        if (DIR *d = fdopendir(dup(fd))) {
            while (dirent *e = readdir(d)) {
                // Following ".." would climb out of the folder and start deleting above it.
                if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                    continue;
                if (e->d_type == DT_DIR) {
                    // The call empties the folder and closes its descriptor; only then can the
                    // folder itself be removed. Each level on the way down keeps two descriptors
                    // open, so 22 levels need about 44.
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

void TstConsoleTools::checksumFileOfAnInputPastPathMax_data()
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
    // The file is named by its file name alone even though it lies a folder further down. Seen
    // from the checksum file it is therefore not there, and the check relies on the chunks.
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

// Saves a checksum file from within the deep folder and reads it back by descriptor, as its full
// path could not be opened. Then it runs the check from the same place: a name that was written
// has to lead to the file.
void TstConsoleTools::checksumFileOfAnInputPastPathMax()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, sums);
    QFETCH(QByteArray, firstLine);
    QFETCH(QString, checked);
    QTemporaryDir dir;
    // Each level adds 201 bytes with its slash, so 22 levels make 4422, more than the 4096 that
    // PATH_MAX is on Linux.
    const DeepFolder deep(dir.path(), 22);
    QVERIFY(deep.ok());
    QVERIFY(deep.path().size() > PATH_MAX);
    deep.write("orig.bin", random_bytes(3000, 15));
    // A sub folder of the deep one, for the row that saves there.
    const QString deepPath = deep.path();
    // mkdir runs inside the deep folder and so only has to be given "sub".
    QCOMPARE(run_tool("/bin/mkdir", {"sub"}, {deepPath}).exitCode, 0);

    const ToolRun r = run_tool(tool, args, {deepPath});
    // The row that is refused: status 4, one line, and no checksum file a folder up. The rest of
    // the test is for files that were saved.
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

void TstConsoleTools::splitIntoAFolderIsRefused_data()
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

// The input lies one folder down, so the outputs of ".." would still land inside the temporary
// folder, where the listing finds them. All three folders are compared, as each of them is the
// target of some row.
void TstConsoleTools::splitIntoAFolderIsRefused()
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

// The mode of the new file is what both the old output and the input allow: 0644 with an old 0600
// gives 0600, and 0600 with an old 0644 gives 0600 too. Replacing a file must neither open up one
// its owner had closed nor expose a private input.
void TstConsoleTools::replacedOutputKeepsItsModeAndGroup_data()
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

// Prepares an old output with its own mode and, where possible, a foreign group, has it replaced
// with a yes, and compares both. A tool that simply put a new file in its place would lose them.
void TstConsoleTools::replacedOutputKeepsItsModeAndGroup()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(int, inputMode);
    QFETCH(int, oldMode);
    QFETCH(int, mode);
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    write_file(dir.filePath("other"), "0123456789");
    write_file(dir.filePath("in.001"), "01234");
    write_file(dir.filePath("in.002"), "56789");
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
        // With more than 64 groups the call fails with -1, the loop does not run, and the group
        // stays the user's own, which leads to the skip at the end.
        const int count = getgroups(64, groups);
        for (int i = 0; i < count; ++i)
            if (groups[i] != getgid())
                group = groups[i];
    }
    const bool otherGroup = group != getgid() && group != gid_t(-1);
    // An owner of -1 leaves the owner alone. An ordinary user may give a file to a group only when
    // belonging to it, which is why the choice above is limited to those.
    if (otherGroup)
        QVERIFY(chown(old.constData(), uid_t(-1), group) == 0);

    RunOptions options{dir.path(), 0, true, "y"};
    options.umask = 022;
    const ToolRun r = run_tool(tool, args, options);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Makes sure the file really was replaced: an untouched old one would keep its mode and group
    // as well.
    QVERIFY(read_file(dir.filePath(output)) != "old");
    QCOMPARE(QString::number(mode_of(dir.filePath(output)), 8), QString::number(mode, 8));
    struct stat st {};
    QCOMPARE(stat(old.constData(), &st), 0);
    // Placed after the check of the mode, so that part is tested even where no second group is to
    // be had.
    if (!otherGroup)
        QSKIP("the permissions are kept; the group case needs root (to make a group) or a second group");
    QCOMPARE(st.st_gid, group);
}

void TstConsoleTools::unusableChecksumFiles_data()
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
        // The good file has 12 lines, four for each of v, v.001 and v.002, so the line added to it
        // is number 13.
        row("one bad line", "<good>SIZE v.003 = 5\n", 8, "v.checksum: line 13: not of the form TAG (name) = value, nor DIGEST  name");
        // The size given again is the right one, 5, and it is refused all the same: a repeated
        // fact is an error whether or not the two agree.
        row("a fact given twice", "<good>SIZE (v.001) = 5\n", 8, "v.checksum: line 13: SIZE of v.001 given twice");
        row("byte-order mark", "\xef\xbb\xbf<good>", 0, "");
    }
}

// Builds the checksum file from a good one made by the split, so that each row differs from a
// valid file in one point only. Both tools must then say the same words, with their own name in
// front.
void TstConsoleTools::unusableChecksumFiles()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, text);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    write_file(dir.filePath("v"), "0123456789");
    QCOMPARE(run_tool(kSplitJoin, {"v", "5", "B", "Y", "v"}, {dir.path()}).exitCode, 0);
    QVERIFY(QFile::remove(dir.filePath("v")));
    // The good file is read while the arguments are being worked out, before write_file() opens
    // the same name for writing.
    write_file(dir.filePath("v.checksum"), text.replace("<good>", read_file(dir.filePath("v.checksum"))));
    const QStringList before = entries(dir.path());
    const QStringList args = tool == kSplitJoin ? QStringList{"v.001", "joined"}
                                                : QStringList{"--check", "v.checksum"};
    const ToolRun r = run_tool(tool, args, {dir.path()});
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode != 0) {
        // The whole of standard error is compared, so nothing may come before or after the one
        // line.
        QCOMPARE(r.err, (QFileInfo(tool).fileName() + ": " + says + "\n").toUtf8());
        QCOMPARE(entries(dir.path()), before);
    }
}

void TstConsoleTools::namesShowOneWay_data()
{
    // Each message that shows a name, for two files whose names once showed alike: "x" + line
    // break + "y", and "x\\ny" (a backslash and an n). %1 is the name in the words, %2 as shown.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<QString>("line");
    // The tagged line starts with the backslash; the name is written escaped inside it.
    QTest::newRow("checksum") << kChecksum << QStringList{"%1", "N"} << Stream::Out << "\n\\SIZE (%3) = 3\n";
    QTest::newRow("check") << kChecksum << QStringList{"--check", "sums"} << Stream::Out << "\n%2: OK\n";
    QTest::newRow("compare report") << kCompare << QStringList{"%1", "abc", "Y", "N"} << Stream::Out
                                    << "\nfirst file:  %2 (3 bytes)\n";
    QTest::newRow("split summary") << kSplitJoin << QStringList{"%1", "2", "B", "N", "out"} << Stream::Out
                                   << ": split %2 (3 B) into 2 chunks";
    QTest::newRow("join error") << kSplitJoin << QStringList{"%1.001", "out"} << Stream::Err
                                << ": %2.001: No such file or directory\n";
    QTest::newRow("compare error") << kCompare << QStringList{"abc", "%1.x", "Y", "N"} << Stream::Err
                                   << ": %2.x: No such file or directory\n";
}

// Runs the command once for each of the two names, then compares the two texts that were shown.
// The line break comes out as \x\ny and the backslash with an n as \x\\ny, where the first
// backslash only marks the name as escaped.
void TstConsoleTools::namesShowOneWay()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(Stream, stream);
    QFETCH(QString, line);
    const struct {
        QString name, shown;
    } names[]{{"x\ny", "\\x\\ny"}, {"x\\ny", "\\x\\\\ny"}};
    QByteArrayList shownLines;
    for (const auto &n : names) {
        QTemporaryDir dir;
        write_file(dir.filePath(n.name), "abc");
        write_file(dir.filePath("abc"), "abc");
        // Saves "sums" for the row that checks it; for the other rows the file just lies there.
        QCOMPARE(run_tool(kChecksum, {n.name, "Y", "sums"}, {dir.path()}).exitCode, 0);
        QStringList words = args;
        for (QString &w : words)
            w.replace("%1", n.name);
        const ToolRun r = run_tool(tool, words, {dir.path()});
        // The line break put in front lets an expected text that starts with one match on the very
        // first line too.
        const QByteArray text = "\n" + said(r, stream);
        // %3 is the shown name without its mark: in a tagged line the backslash stands at the
        // start of the line, not at the name.
        const QByteArray expected = QString(line).replace("%2", n.shown).replace("%3", n.shown.mid(1)).toUtf8();
        QVERIFY2(text.contains(expected), (expected + " not in: " + text).constData());
        shownLines << expected;
    }
    QVERIFY(shownLines[0] != shownLines[1]);
}

void TstConsoleTools::printedChecksumLinesAreEscaped()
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
    // No line break or backslash is among the name's bytes, so the saved lines can hold them raw
    // and still be read back without a mark.
    QCOMPARE(read_file(dir.filePath("sums")), checksum_lines(name, "abcde"));
    // What was printed, saved as a checksum file, checks the same file.
    write_file(dir.filePath("printed"), printed.out.left(printed.out.lastIndexOf("\\FLETCHER32")) +
                                            printed.out.mid(printed.out.lastIndexOf("\\FLETCHER32")).split('\n')[0] + "\n");
    // "printed" was cut after the FLETCHER32 line, so it holds three facts, and the names in it
    // are in the escaped form. The OK shows that the tool turns them back into the bytes on disk.
    const ToolRun check = run_tool(kChecksum, {"--check", "printed"}, {dir.path()});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.startsWith(shown + ": OK\n"), check.out.constData());
}

// A message that kept the full name, or cut itself at a fixed length, would lose either the screen
// or the reason. The real length is given in its place, and the whole message stays under 5000
// bytes.
void TstConsoleTools::longNameErrorKeepsItsReason()
{
    // A name of 70,000 bytes: shown cut, and the reason still follows it on its one line.
    QTemporaryDir dir;
    const QString name(70000, 'n');
    const ToolRun r = run_tool(kChecksum, {name, "N"}, {dir.path()});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.endsWith("... (70000 bytes): File name too long\n"), r.err.right(200).constData());
    QVERIFY(r.err.size() < 5000);
}

QTEST_GUILESS_MAIN(TstConsoleTools)
#include "tst_console_tools.moc"
