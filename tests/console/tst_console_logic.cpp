// Command-line words, chunk names, the checksum file format, shown names, and the file handling
// under the console tools (the rules every output follows, outputs put in place all or nothing,
// inputs that change while read).
#include "common/console_tools.h"
#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/args.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/file_io.h"
#include "console/files/output_plan.h"
#include "console/files/paths.h"
#include "console/files/safe_output.h"
#include "console/files/wide_path.h"
#include "console/split_join/chunk_set.h"
#include "test_files.h"

#include <QtTest>

#include <map>
#include <memory>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace quarnel;

// Makes the vector usable as a column of test data: addColumn and QFETCH carry values through
// QVariant, which needs a registered type. The macro specialises a Qt template, so it must stand
// outside any namespace and before the first table that uses it.
Q_DECLARE_METATYPE(std::vector<quarnel::ChecksumEntry>)

namespace {

// Turns a test row's words into UTF-8 strings, one for one: an empty word stays an empty word,
// which several rows of the parser tests depend on.
std::vector<std::string> words(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &w : list)
        out.push_back(w.toStdString());
    return out;
}

std::string path_of(const QTemporaryDir &dir, const QString &name)
{
    return QFile::encodeName(dir.filePath(name)).toStdString();
}

// The error that fn throws: its code (0 when none) and message.
template <typename Fn>
std::pair<int, QString> error_of(Fn fn)
{
    // Only a ToolError becomes a result. Another exception type passes through and fails the test
    // run instead of looking like a refusal.
    try {
        fn();
    } catch (const ToolError &e) {
        return {e.code, QString::fromStdString(e.message)};
    }
    return {0, QString()};
}

// An entry with fixed checksum values, so in the tests that use it the names and sizes decide the
// result.
ChecksumEntry entry(const char *name, uint64_t size) { return {name, {size, 1, 0}}; }

// Stdin is not a terminal while this lives: a question is answered "not replaced".
class NoTerminalOnStdin {
public:
#ifdef _WIN32
    // The initialisers run in the order the members are declared, so the present handle is saved
    // first. CreateFileW by itself does not touch stdin; that changes in the body.
    NoTerminalOnStdin()
        : saved_(GetStdHandle(STD_INPUT_HANDLE)),
          nul_(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr))
    {
        SetStdHandle(STD_INPUT_HANDLE, nul_);
    }
    ~NoTerminalOnStdin()
    {
        // The old handle goes back first, so that the standard input handle does not name a closed
        // one.
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(nul_);
    }

private:
    HANDLE saved_, nul_;
#else
    // dup gives the original stdin a second descriptor. Without it the dup2 below would close the
    // last one this process holds, and nothing could be put back.
    NoTerminalOnStdin() : saved_(dup(0))
    {
        const int devNull = open("/dev/null", O_RDONLY);
        // dup2 closes descriptor 0 and makes it another name of /dev/null, so devNull itself can
        // be closed at once.
        dup2(devNull, 0);
        close(devNull);
    }
    ~NoTerminalOnStdin()
    {
        // Puts the saved stdin back on descriptor 0, closing the /dev/null there, and then drops
        // the spare copy.
        dup2(saved_, 0);
        close(saved_);
    }

private:
    int saved_;
#endif
};

// Makes `link` another name of the file `target`; false where the system cannot.
bool make_link(const char *kind, const char *target, const char *link)
{
#ifdef _WIN32
    // CreateHardLinkW takes the new name first and the existing file second, the reverse of POSIX
    // link(). The temporary QStrings live until the call returns, so their utf16() pointers hold
    // for its whole length.
    if (std::string_view(kind) == "hard link")
        return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QString(link).utf16()),
                               reinterpret_cast<const wchar_t *>(QString(target).utf16()), nullptr);
    // Other kinds are not attempted here; outputRules skips the rows with symbolic links before it
    // calls this.
    return false;
#else
    // The leading :: is needed because the parameter `link` hides the function of that name.
    // symlink() does not look at its target, so a dangling link can be made the same way.
    return std::string_view(kind) == "hard link" ? ::link(target, link) == 0
                                                 : ::symlink(target, link) == 0;
#endif
}

} // namespace

// QtTest runs the private slots in the order declared, and calls a test once for each row that its
// `_data` slot adds. A failed QCOMPARE or QVERIFY returns from the function at once, so tests that
// change the state of the process (current folder, umask, stdin, stderr, TERM) put it back through
// destructors or scope guards. A new test that changes such state must do likewise, or one failure
// would spoil the tests after it.
class TstConsoleLogic : public QObject {
    Q_OBJECT
private slots:
    void chunkSize_data();
    void chunkSize();
    void toolTableMatchesTheBuildList();
    void splitJoinWords_data();
    void splitJoinWords();
    void compareAndChecksumWords_data();
    void compareAndChecksumWords();
    void chunkNames_data();
    void chunkNames();
    void chunkNamesOfASet_data();
    void chunkNamesOfASet();
    void membersOfASet_data();
    void membersOfASet();
    void wholeFileOfASplit_data();
    void wholeFileOfASplit();
    void relativeNames_data();
    void relativeNames();
    void deviceNames_data();
    void deviceNames();
    void pathParts_data();
    void pathParts();
    void utf16Conversions_data();
    void utf16Conversions();
    void checksumFileRoundTrip_data();
    void checksumFileRoundTrip();
    void checksumFileErrors_data();
    void checksumFileErrors();
    void checksumFileRefusedAtItsFirstLongLine();
    void shownNames_data();
    void shownNames();
    void yesAnswers_data();
    void yesAnswers();
    void checkOption_data();
    void checkOption();
    void chunkEntriesMatchedByName_data();
    void chunkEntriesMatchedByName();
    void outputRules_data();
    void outputRules();
    void commitIsAllOrNothing_data();
    void commitIsAllOrNothing();
    void inputChangedWhileRead();
    void unusableInputs_data();
    void unusableInputs();
    void joinCopiesListedSizes();
    void progressLine_data();
    void progressLine();
};

// The build's list (QUARNEL_CONSOLE_TOOLS: "folder=name", the folder named for the tool's work)
// and the table of common/console_tools.h name the same programs in the same order.
void TstConsoleLogic::toolTableMatchesTheBuildList()
{
    const QStringList list = QStringLiteral(QUARNEL_CONSOLE_TOOLS_LIST).split(',');
    // The counts are compared first because the loop goes by the table's length and indexes the
    // build's list with it.
    QCOMPARE(list.size(), qsizetype(kConsoleTools.size()));
    for (size_t i = 0; i < kConsoleTools.size(); ++i) {
        const QStringList entry = list[qsizetype(i)].split('=');
        // Both parts must be there before entry[0] and entry[1] are read.
        QCOMPARE(entry.size(), 2);
        const std::string_view name = kConsoleTools[i].name;
        // A string_view need not end in a NUL, so its length goes along with its pointer.
        QCOMPARE(entry[1], QString::fromUtf8(name.data(), qsizetype(name.size())));
        const std::string_view work = kConsoleTools[i].work;
        QCOMPARE(entry[0], QString::fromUtf8(work.data(), qsizetype(work.size())));
        // The lookup by enum value must give the same name as the row itself, so a row with the
        // wrong enum value is found here.
        QCOMPARE(console_tool_name(kConsoleTools[i].tool), name);
    }
}

void TstConsoleLogic::chunkSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qulonglong>("bytes"); // 0: refused
    QTest::newRow("bytes") << "700" << "B" << 700ull;
    QTest::newRow("KiB") << "3" << "K" << 3072ull;
    // 700 * 1048576 = 734003200: the units are powers of 1024.
    QTest::newRow("MiB") << "700" << "M" << 734003200ull;
    QTest::newRow("leading zeros") << "007" << "B" << 7ull;
    // This is 2^63 - 1, the largest value a signed 64-bit file offset holds.
    QTest::newRow("largest in bytes") << "9223372036854775807" << "B" << 9223372036854775807ull;
    // 8796093022207 is 2^43 - 1, so the product is 2^63 - 2^20 and still fits. One MiB more gives
    // exactly 2^63, which the row "overflows with unit" expects to be refused.
    QTest::newRow("largest in MiB") << "8796093022207" << "M" << 8796093022207ull * 1048576;
    QTest::newRow("zero") << "0" << "M" << 0ull;
    QTest::newRow("empty") << "" << "M" << 0ull;
    QTest::newRow("letters") << "abc" << "M" << 0ull;
    QTest::newRow("blank inside") << "2 5" << "M" << 0ull;
    QTest::newRow("sign") << "+5" << "M" << 0ull;
    QTest::newRow("negative") << "-5" << "M" << 0ull;
    QTest::newRow("fraction") << "1.5" << "M" << 0ull;
    QTest::newRow("overflows 64 bits") << "99999999999999999999" << "B" << 0ull;
    // 2^63 would fit in the uint64_t that is returned, but not in a signed offset: the limit is on
    // the offset, not on the result's type.
    QTest::newRow("past off_t") << "9223372036854775808" << "B" << 0ull;
    QTest::newRow("overflows with unit") << "8796093022208" << "M" << 0ull;
    QTest::newRow("lower-case unit") << "5" << "m" << 0ull;
    QTest::newRow("unit word") << "5" << "MB" << 0ull;
    QTest::newRow("empty unit") << "5" << "" << 0ull;
}

void TstConsoleLogic::chunkSize()
{
    QFETCH(QString, size);
    QFETCH(QString, unit);
    QFETCH(qulonglong, bytes);
    const auto r = parse_chunk_size(size.toStdString(), unit.toStdString());
    // Zero can stand for a refusal in the table because a size of zero is itself refused. The
    // parser returns either the byte count or a message, and a refusal must say something.
    if (bytes == 0) {
        QVERIFY(std::holds_alternative<std::string>(r));
        QVERIFY(!std::get<std::string>(r).empty());
    } else {
        QVERIFY(std::holds_alternative<uint64_t>(r));
        QCOMPARE(std::get<uint64_t>(r), uint64_t(bytes));
    }
}

void TstConsoleLogic::splitJoinWords_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("shape"); // split, join, help, version, error
    QTest::newRow("split") << QStringList{"/d/v.avi", "700", "M", "Y", "/d/v.avi"} << "split";
    QTest::newRow("join") << QStringList{"/d/v.avi.001", "/d/v.avi.001"} << "join";
    QTest::newRow("help") << QStringList{"--help"} << "help";
    QTest::newRow("version") << QStringList{"--version"} << "version";
    QTest::newRow("no words") << QStringList{} << "error";
    QTest::newRow("one word") << QStringList{"/d/v.avi"} << "error";
    QTest::newRow("size 2 5 as two words")
        << QStringList{"/d/v.avi", "2", "5", "M", "Y", "/d/v.avi"} << "error";
    // A size left empty and dropped by the caller gives four words. They must not be read as some
    // shorter form with the unit taken for the size.
    QTest::newRow("empty size leaves four words") << QStringList{"/d/v.avi", "M", "Y", "/d/v.avi"}
                                                  << "error";
    QTest::newRow("flag lower case") << QStringList{"/d/v.avi", "7", "M", "y", "/d/v.avi"} << "error";
    QTest::newRow("flag empty") << QStringList{"/d/v.avi", "7", "M", "", "/d/v.avi"} << "error";
    QTest::newRow("unit G") << QStringList{"/d/v.avi", "7", "G", "N", "/d/v.avi"} << "error";
    QTest::newRow("empty output") << QStringList{"/d/v.avi", "7", "M", "N", ""} << "error";
    QTest::newRow("empty join output") << QStringList{"/d/v.avi.001", ""} << "error";
    // `--help` counts as an option when it is the sole word. With a second word it is an ordinary
    // input name, so the two words have the shape of a join.
    QTest::newRow("help among others") << QStringList{"--help", "x"} << "join";
}

void TstConsoleLogic::splitJoinWords()
{
    QFETCH(QStringList, args);
    QFETCH(QString, shape);
    const auto r = parse_split_join(words(args));
    // The order of the questions matters: a help or version request comes before errors, and the
    // kind of options is looked at once an error is ruled out.
    QString got = r.special == Special::Help      ? "help"
                  : r.special == Special::Version ? "version"
                  : !r.error.empty()              ? "error"
                  : std::holds_alternative<SplitOptions>(r.options) ? "split"
                                                                    : "join";
    QCOMPARE(got, shape);
    if (shape == "split") {
        const auto &s = std::get<SplitOptions>(r.options);
        // The table has a single "split" row, so its values can be written out here: 700 << 20 is
        // 700 MiB. The input and output are equal in that row, which the parser must accept; what
        // an output may be is decided elsewhere.
        QCOMPARE(s.chunkSize, uint64_t(700) << 20);
        QVERIFY(s.saveChecksum);
        QCOMPARE(s.input, std::string("/d/v.avi"));
        QCOMPARE(s.output, std::string("/d/v.avi"));
    }
}

void TstConsoleLogic::compareAndChecksumWords_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // Blanks and quotes inside a word must arrive unchanged: the words are taken as they are, with
    // no further splitting or unquoting.
    QTest::newRow("compare") << "compare" << QStringList{"a b", "c\"d", "Y", "N"} << true;
    QTest::newRow("compare three words") << "compare" << QStringList{"a", "b", "Y"} << false;
    QTest::newRow("compare mode X") << "compare" << QStringList{"a", "b", "X", "N"} << false;
    QTest::newRow("compare save empty") << "compare" << QStringList{"a", "b", "Y", ""} << false;
    QTest::newRow("compare empty second") << "compare" << QStringList{"a", "", "Y", "N"} << false;
    QTest::newRow("checksum N") << "checksum" << QStringList{"a", "N"} << true;
    QTest::newRow("checksum Y with output") << "checksum" << QStringList{"a", "Y", "o"} << true;
    // The flag and the number of words must agree: Y needs an output name, and N must not have
    // one.
    QTest::newRow("checksum Y without output") << "checksum" << QStringList{"a", "Y"} << false;
    QTest::newRow("checksum N with output") << "checksum" << QStringList{"a", "N", "o"} << false;
    QTest::newRow("checksum empty flag") << "checksum" << QStringList{"a", ""} << false;
    QTest::newRow("checksum four words") << "checksum" << QStringList{"a", "Y", "o", "p"} << false;
}

void TstConsoleLogic::compareAndChecksumWords()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    if (tool == "compare") {
        const auto r = parse_compare(words(args));
        QCOMPARE(r.error.empty(), ok);
        // The one accepted compare row ends in "Y", "N", so the first flag must switch byteToByte
        // on and the second must leave save off.
        if (ok) {
            QCOMPARE(r.options.other, args[1].toStdString());
            QVERIFY(r.options.byteToByte);
            QVERIFY(!r.options.save);
        }
    } else {
        const auto r = parse_checksum(words(args));
        QCOMPARE(r.error.empty(), ok);
        if (ok)
            QCOMPARE(r.options.output, args.size() == 3 ? args[2].toStdString() : std::string());
    }
}

void TstConsoleLogic::chunkNames_data()
{
    QTest::addColumn<qulonglong>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1ull << "v.avi.001";
    QTest::newRow("tenth") << 10ull << "v.avi.010";
    QTest::newRow("last three-digit") << 999ull << "v.avi.999";
    // The number is padded to at least three digits and then simply grows, so 999 is followed by
    // 1000 with no change of form.
    QTest::newRow("past 999") << 1000ull << "v.avi.1000";
    QTest::newRow("far") << 123456ull << "v.avi.123456";
}

void TstConsoleLogic::chunkNames()
{
    QFETCH(qulonglong, index);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(chunk_name("v.avi", index)), name);
    // The suffix is recognised at the end of a name that has something before it. "/d/.001" and
    // ".001" have no base name left once it is taken off, so they do not count, and strip_001
    // returns a path without the suffix unchanged.
    QVERIFY(ends_with_001(chunk_name("/a b/v.avi", 1)));
    QCOMPARE(strip_001(chunk_name("/a b/v.avi", 1)), std::string("/a b/v.avi"));
    QCOMPARE(strip_001("/d/v.avi"), std::string("/d/v.avi"));
    QVERIFY(!ends_with_001("/d/.001"));
    QVERIFY(!ends_with_001(".001"));
    QVERIFY(!ends_with_001("/d/v.001.avi"));
}

void TstConsoleLogic::chunkNamesOfASet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chunk"); // a name chunk_name() gives for the base "v.avi"
    QTest::newRow(".001") << "v.avi.001" << true;
    QTest::newRow(".999") << "v.avi.999" << true;
    QTest::newRow(".1000") << "v.avi.1000" << true;
    QTest::newRow(".000") << "v.avi.000" << false;
    // chunk_name() writes 4 as "004", so "0004" can belong to no set. Accepting it would give one
    // chunk two names.
    QTest::newRow("four digits with a zero first") << "v.avi.0004" << false;
    QTest::newRow("two digits") << "v.avi.01" << false;
    QTest::newRow("letters") << "v.avi.00a" << false;
    QTest::newRow("another base") << "w.avi.001" << false;
    QTest::newRow("base alone") << "v.avi" << false;
    QTest::newRow("checksum file") << "v.avi.checksum" << false;
}

void TstConsoleLogic::chunkNamesOfASet()
{
    QFETCH(QString, name);
    QFETCH(bool, chunk);
    QCOMPARE(is_chunk_name(name.toStdString(), "v.avi"), chunk);
    // "v.avi." is six characters long, so mid(6) leaves the digits: "v.avi.1000" gives 1000, and
    // chunk_name() must turn that back into the same name.
    if (chunk) {
        const uint64_t index = name.mid(6).toULongLong();
        QCOMPARE(QString::fromStdString(chunk_name("v.avi", index)), name);
    }
}

void TstConsoleLogic::membersOfASet_data()
{
    // The folder holds x.001..x.003 and a folder "sub"; the set's base is "x".
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("member");
    QTest::newRow("an existing chunk") << "x.002" << true;
    // Membership goes by name: a chunk that does not exist yet belongs to the set all the same.
    QTest::newRow("the next chunk") << "x.004" << true;
    QTest::newRow("a far chunk") << "x.1000" << true;
    QTest::newRow("through ./") << "./x.004" << true;
    QTest::newRow("through a folder and back") << "sub/../x.005" << true;
    // The temporary folder is not known while the rows are built, so the test puts its path in
    // place of "<dir>".
    QTest::newRow("the absolute path") << "<dir>/x.004" << true;
    QTest::newRow("the checksum file") << "x.checksum" << true;
    QTest::newRow("the base itself") << "x" << false;
    QTest::newRow("not a chunk number") << "x.0004" << false;
    QTest::newRow("in another folder") << "sub/x.004" << false;
    QTest::newRow("another base") << "y.004" << false;
#ifdef _WIN32
    QTest::newRow("letter case") << "X.004" << true;
#else
    QTest::newRow("letter case") << "X.004" << false;
#endif
}

void TstConsoleLogic::membersOfASet()
{
    QFETCH(QString, path);
    QFETCH(bool, member);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after `dir`, so it runs before the folder is removed: the process must have left it
    // by then. It also runs when a check fails and returns early.
    auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    for (const char *name : {"x.001", "x.002", "x.003"})
        write_file(name, "abc");
    QVERIFY(QDir().mkdir("sub"));
    // replace() changes the string it is called on, hence the copy of `path`.
    const std::string p = QFile::encodeName(QString(path).replace("<dir>", dir.path())).toStdString();
    QCOMPARE(is_member_of_set(p, "x"), member);
}

void TstConsoleLogic::wholeFileOfASplit_data()
{
    QTest::addColumn<std::vector<ChecksumEntry>>("listed");
    QTest::addColumn<QString>("checksumFile");
    QTest::addColumn<int>("whole"); // the whole file's entry; -1: not a split's set
    const auto chunk1 = entry("v.001", 2), chunk2 = entry("v.002", 2);
    // The base comes from the checksum file's own name: "d/v.checksum" gives "v", so v.001 and
    // v.002 are chunks. What is left is orig.bin, whose 4 bytes equal 2 + 2, so entry 0 is the
    // whole file.
    QTest::newRow("a split's set") << std::vector{entry("orig.bin", 4), chunk1, chunk2} << "d/v.checksum" << 0;
    QTest::newRow("whole file last") << std::vector{chunk1, chunk2, entry("../in/orig", 4)} << "v.checksum"
                                     << 2;
    QTest::newRow("chunks written ./v.001") << std::vector{entry("o", 4), entry("./v.001", 4)} << "v.checksum"
                                            << 0;
    QTest::newRow("chunks only") << std::vector{chunk1, chunk2} << "v.checksum" << -1;
    QTest::newRow("two files besides the chunks")
        << std::vector{entry("a", 2), entry("b", 2), chunk1} << "v.checksum" << -1;
    QTest::newRow("no chunk") << std::vector{entry("orig.bin", 4)} << "v.checksum" << -1;
    QTest::newRow("chunks of another base") << std::vector{entry("o", 4), entry("w.001", 4)} << "v.checksum"
                                            << -1;
    QTest::newRow("not named .checksum") << std::vector{entry("o", 4), chunk1} << "v.check" << -1;
    // A list made by hand that happens to name a chunk is not taken for a split's set.
    QTest::newRow("sizes do not add up") << std::vector{entry("orig.bin", 5), chunk1, chunk2} << "v.checksum" << -1;
    // The sizes add up here, 2 + 2 = 4, so the gap at number 2 alone must rule the list out.
    QTest::newRow("a chunk number left out") << std::vector{entry("o", 4), chunk1, entry("v.003", 2)}
                                             << "v.checksum" << -1;
    // Again the sizes agree, 2 = 2, and the refusal must come from the numbering, which has to
    // start at 1.
    QTest::newRow("chunks from .002") << std::vector{entry("o", 2), chunk2} << "v.checksum" << -1;
}

void TstConsoleLogic::wholeFileOfASplit()
{
    QFETCH(std::vector<ChecksumEntry>, listed);
    QFETCH(QString, checksumFile);
    QFETCH(int, whole);
    const std::optional<size_t> found = whole_file_entry(listed, checksumFile.toStdString());
    // An index of 0 is a valid find, so "none" is turned into -1 and not into 0.
    QCOMPARE(found ? int(*found) : -1, whole);
}

void TstConsoleLogic::relativeNames_data()
{
    // How a checksum file at `from` names the file `target`; the folder holds in/v.avi, out/ and
    // the link "link" to out/.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("same folder") << "in/v.avi" << "in/v.avi.checksum" << "v.avi";
    QTest::newRow("other folder") << "in/v.avi" << "out/x.check" << "../in/v.avi";
    QTest::newRow("sub folder") << "in/v.avi" << "x.check" << "in/v.avi";
    QTest::newRow("absolute paths") << "<dir>/in/v.avi" << "<dir>/out/x.check" << "../in/v.avi";
#ifndef _WIN32
    // "link" leads to out/, and ".." from there is the temporary folder, so the name has to be
    // worked out from the folder the link leads to.
    QTest::newRow("through a link") << "in/v.avi" << "link/x.check" << "../in/v.avi";
#else
    // "<long>": the folder in the long-path form, "\\?\C:\...".
    QTest::newRow("long-path form") << "<long>\\in\\v.avi" << "<long>\\in\\dq.sum" << "v.avi";
#endif
}

void TstConsoleLogic::relativeNames()
{
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    QVERIFY(QDir().mkpath("in"));
    QVERIFY(QDir().mkpath("out"));
    write_file("in/v.avi", "abc");
#ifndef _WIN32
    QVERIFY(QFile::link("out", "link"));
#endif
    // Written out, the prefix is \\?\, the Windows form for long paths. It allows only backslashes
    // as separators, hence the native form of the folder.
    const QString longForm = "\\\\?\\" + QDir::toNativeSeparators(dir.path());
    const InputFile in(QFile::encodeName(target.replace("<dir>", dir.path()).replace("<long>", longForm)).toStdString());
    const std::string fromFile =
        QFile::encodeName(from.replace("<dir>", dir.path()).replace("<long>", longForm)).toStdString();
    // The text of the name is compared first; then the folder of the checksum file is put before
    // it and the file found there must have the same identity as the open input. The second check
    // would catch a name that looks right but leads somewhere else.
    QCOMPARE(QString::fromStdString(name_from_folder_of(in, fromFile)), expected);
    // The name leads to the file from the checksum file's folder.
    QCOMPARE(look_up(folder_part(fromFile) + name_from_folder_of(in, fromFile)).id, in.id());
}

void TstConsoleLogic::deviceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device"); // by the rules of Windows
    // Letter case does not matter, nor does an extension or a blank before it: "nul.check" and
    // "NUL .bin" are still the device. The last name is COM with a superscript one in UTF-8, which
    // Windows also takes for COM1.
    for (const char *name : {"NUL", "nul", "CON", "AUX", "PRN", "COM1", "com9", "LPT1", "CONOUT$",
                             "conin$", "COM1.txt", "nul.check", "NUL .bin", "LPT3.tar.gz",
                             "COM\xc2\xb9"})
        QTest::newRow(name) << QString::fromUtf8(name) << true;
    // Near misses that must stay usable as file names: a number outside 1 to 9, a missing number,
    // extra letters, and a device word standing as the extension.
    for (const char *name : {"NULL", "nul_", "COM", "COM0", "COM10", "LPT", "CONS", "x.NUL", "NU",
                             "CON$", "AUX1", "a.bin"})
        QTest::newRow(name) << QString::fromUtf8(name) << false;
}

void TstConsoleLogic::deviceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, device);
    // The rule about the bare name is checked on every system, since this function goes by the
    // text. is_device_name, tried below with a folder in front, applies it on Windows alone.
    QCOMPARE(is_windows_device_name(name.toStdString()), device);
    // On POSIX these are names like any other.
#ifdef _WIN32
    QCOMPARE(is_device_name("some folder\\" + name.toStdString()), device);
#else
    QCOMPARE(is_device_name("some folder/" + name.toStdString()), false);
#endif
}

void TstConsoleLogic::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("rooted");
    QTest::newRow("bare name") << "v.avi" << "" << false;
    QTest::newRow("relative") << "d e/v.avi" << "d e/" << false;
    QTest::newRow("absolute") << "/d/v.avi" << "/d/" << true;
#ifdef _WIN32
    QTest::newRow("backslashes") << "C:\\d\\v.avi" << "C:\\d\\" << true;
    QTest::newRow("both separators") << "d/e\\v.avi" << "d/e\\" << false;
    // The drive letter and colon make up the whole folder part, with no separator after them, so
    // putting the two parts together again gives "C:v.avi" and not "C:\v.avi".
    QTest::newRow("drive-relative") << "C:v.avi" << "C:" << true;
    QTest::newRow("server share") << "\\\\srv\\s\\v.avi" << "\\\\srv\\s\\" << true;
#else
    // Only "/" separates here: "\\" and ":" are ordinary name characters.
    QTest::newRow("backslash in a name") << "d/a\\b.avi" << "d/" << false;
    QTest::newRow("colon in a name") << "C:v.avi" << "" << false;
#endif
}

void TstConsoleLogic::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, rooted);
    const std::string p = path.toStdString();
    QCOMPARE(QString::fromStdString(folder_part(p)), folder);
    // The two parts joined give the path back exactly. The folder part therefore keeps its final
    // separator, and no character is lost or added.
    QCOMPARE(QString::fromStdString(folder_part(p) + file_name_part(p)), path);
    QCOMPARE(is_rooted(p), rooted);
    // With ".001" after it a path is a first chunk, but a folder part followed directly by ".001"
    // has no base name: for "d e/v.avi" that is "d e/v.avi.001" against "d e/.001".
    QVERIFY(ends_with_001(p + ".001"));
    QVERIFY(!ends_with_001(folder_part(p) + ".001"));
    // Checksum files name folders with "/" on every system; elsewhere the name stays as it is.
#ifdef _WIN32
    QCOMPARE(QString::fromStdString(portable_name(p)), QString(path).replace('\\', '/'));
#else
    QCOMPARE(portable_name(p), p);
#endif
}

void TstConsoleLogic::utf16Conversions_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("utf16"); // what Qt makes of the same text
    QTest::newRow("ASCII") << QByteArray("plain name.bin") << "plain name.bin";
    // The literal is in two pieces because a hex escape takes as many hex digits as follow:
    // without the break the "e" would become part of \x9f.
    QTest::newRow("Latin and CJK") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac")
                                   << QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac");
    // One character of four UTF-8 bytes that takes two UTF-16 units, a surrogate pair.
    QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x98\x80.txt")
                                     << QString::fromUtf8("\xf0\x9f\x98\x80.txt");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TstConsoleLogic::utf16Conversions()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, utf16);
    // Both directions are checked: Qt's reading of the same text must equal the result, and
    // converting back must give the original bytes.
    const std::u16string wide = utf8_to_utf16(utf8.toStdString());
    QCOMPARE(QString::fromStdU16String(wide), utf16);
    QCOMPARE(QByteArray::fromStdString(utf16_to_utf8(wide)), utf8);

    // Windows allows names with a lone surrogate: they go through UTF-8 and back unchanged.
    const std::u16string lone = u"a" + std::u16string(1, char16_t(0xd800)) + u"b";
    QCOMPARE(utf8_to_utf16(utf16_to_utf8(lone)), lone);
    // Bytes that are not UTF-8 become U+FFFD, each on its own, and the rest is kept.
    QCOMPARE(utf8_to_utf16("x\xff" + utf8.toStdString()), u"x\ufffd" + wide);
    // A three-byte sequence cut after its second byte gives two replacement characters, one for
    // each byte.
    QCOMPARE(utf8_to_utf16("\xe6\x97"), std::u16string(u"\ufffd\ufffd"));
    // Decoding this to "/" would let a path separator into a name through bytes that do not look
    // like one.
    QCOMPARE(utf8_to_utf16("\xc0\xaf"), std::u16string(u"\ufffd\ufffd")); // overlong "/"
}

void TstConsoleLogic::checksumFileRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "video.avi";
    QTest::newRow("blanks and quotes") << "my \"best\" (cut) = final.avi";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fähre über Øresund.mkv");
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("line break") << "two\nlines\r";
    QTest::newRow("tab and escape sequence") << "a\tb\x1b[31mc";
    QTest::newRow("backslash and n") << "x\\ny";
}

void TstConsoleLogic::checksumFileRoundTrip()
{
    QFETCH(QString, name);
    // The size is above 2^32 (4294967296), so a value cut to 32 bits would show. The first
    // checksum begins with a zero digit, which has to be kept for the eight digits the format
    // wants. The second entry covers a size of zero.
    const std::vector<ChecksumEntry> entries{{name.toStdString(), {5000000000ull, 0x0a1b2c3d, 0xf04fc729}},
                                             {"v.001", {0, 1, 0}}};
    const std::string text = format_checksum_entries(entries);
    const ParsedChecksums parsed = parse_checksum_text(text);
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    // The whole list is compared, order included, so entries have to come back in the order they
    // were written.
    QVERIFY(parsed.entries == entries);
    // Written by Windows tools: CR LF line ends and upper-case hex are read alike.
    std::string crlf;
    // Builds the same text with a carriage return before every line feed.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    crlf.replace(crlf.find("0a1b2c3d"), 8, "0A1B2C3D");
    // The rewriting above goes by bytes and does not ask where they stand, so names that hold line
    // breaks themselves are left out of this step. The other readings of this test still cover
    // them.
    if (name.indexOf('\n') < 0 && name.indexOf('\r') < 0)
        QVERIFY(parse_checksum_text(crlf).entries == entries);
    // Lines as printed (names escaped as shown, no control byte) read back alike, and so does a
    // file that an editor saved with a byte-order mark.
    const std::string shown = format_checksum_entries(entries, NameEscapes::Display);
    // The cast matters where char is signed: the bytes of non-ASCII names would be negative there
    // and fail the comparison.
    for (char c : shown)
        QVERIFY(c == '\n' || uint8_t(c) >= 0x20);
    QVERIFY(parse_checksum_text(shown).entries == entries);
    QVERIFY(parse_checksum_text("\xef\xbb\xbf" + text).entries == entries);
}

void TstConsoleLogic::checksumFileErrors_data()
{
    QTest::addColumn<QString>("text");
    // An entry takes three facts: size, Adler-32 and Fletcher-32. Here the third is missing, so
    // the file is refused rather than the entry taken in part.
    QTest::newRow("missing fact") << "SIZE (a) = 1\nADLER32 (a) = 00000001\n";
    QTest::newRow("bad hex") << "SIZE (a) = 1\nADLER32 (a) = 0000000g\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("short hex") << "SIZE (a) = 1\nADLER32 (a) = 1\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("bad size") << "SIZE (a) = -1\nADLER32 (a) = 00000001\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("unknown tag") << "MD5 (a) = 00000001\n";
    QTest::newRow("not tagged") << "00000001  a\n";
    QTest::newRow("twice") << "SIZE (a) = 1\nSIZE (a) = 2\n";
    // The NUL is added as a QChar because a string literal would be read as ending there.
    QTest::newRow("NUL in a name") << QString("SIZE (a") + QChar(0) + "b) = 1\n";
    QTest::newRow("name past PATH_MAX") << "SIZE (" + QString(4097, 'n') + ") = 1\n";
    // A backslash at the start of a line says that its name is escaped. Within such a line an
    // escape the format does not know is an error, not two ordinary characters.
    QTest::newRow("unknown escape") << "\\SIZE (a\\qb) = 1\n";
    QTest::newRow("cut hex escape") << "\\SIZE (a\\x4) = 1\n";
    // The mark is skipped at the very start of a file. Further on it is part of the line, which
    // then no longer begins with a known tag.
    QTest::newRow("byte-order mark past the start") << "# x\n\xef\xbb\xbfSIZE (a) = 1\n";
}

void TstConsoleLogic::checksumFileErrors()
{
    QFETCH(QString, text);
    const ParsedChecksums parsed = parse_checksum_text(text.toStdString());
    QVERIFY(!parsed.error.empty());
    // An error leaves no entries behind, so a caller cannot go on with the part of a list that was
    // read before the bad line.
    QVERIFY(parsed.entries.empty());
}

void TstConsoleLogic::checksumFileRefusedAtItsFirstLongLine()
{
    // One line four times longer than any name can take: refused with its first bytes, never quoted.
    QTemporaryDir dir;
    // The line has no end at all: the reader must give up by length and must not wait for a line
    // break.
    write_file(dir.filePath("huge.checksum"), "SIZE (" + QByteArray(4 * kMaxChecksumLine, 'x'));
    const auto [code, message] = error_of([&] { read_checksum_file(path_of(dir, "huge.checksum")); });
    QCOMPARE(code, int(kExitChecksumFile));
    QVERIFY2(message.contains("a line is longer than"), qPrintable(message));
    // The bound on the message shows that the line itself is not quoted in it.
    QVERIFY(message.size() < 200);
}

void TstConsoleLogic::shownNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("v.avi") << QByteArray("v.avi");
    QTest::newRow("UTF-8 kept") << QByteArray("Fähre 名.bin") << QByteArray("Fähre 名.bin");
    // The leading backslash in the shown text marks a name with escapes, so the "\a" here is that
    // mark followed by the letter a, not an escape of its own.
    QTest::newRow("escape sequence") << QByteArray("a\x1b]0;pwned\x07z") << QByteArray("\\a\\x1b]0;pwned\\x07z");
    QTest::newRow("line breaks and tab") << QByteArray("a\nb\rc\td") << QByteArray("\\a\\nb\\rc\\td");
    // The length is given because the constructor would otherwise stop at the NUL and leave one
    // character.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\\a\\x00b");
    QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("\\a\\x7f");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("\\caf\\xe9");
    // These two bytes are valid UTF-8 for U+009B, a control character that some terminals obey
    // like ESC [. Being well formed is therefore not enough for a character to be shown as it is.
    // The literal is split so that "2" does not join the hex escape.
    QTest::newRow("encoded C1 control") << QByteArray("a\xc2\x9b" "2J") << QByteArray("\\a\\xc2\\x9b2J");
    QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf") << QByteArray("\\\\xc0\\xaf");
    QTest::newRow("cut sequence at the end") << QByteArray("a\xe5\x90") << QByteArray("\\a\\xe5\\x90");
    // The first 4096 bytes are kept, and the full length is told after them, so a cut name cannot
    // be taken for a complete one.
    QTest::newRow("past 4096 bytes") << QByteArray(5000, 'n')
                                     << QByteArray(4096, 'n') + "... (5000 bytes)";
#ifdef _WIN32
    // A backslash separates folders here; no name holds one.
    QTest::newRow("backslash") << QByteArray("d\\x\\ny") << QByteArray("d\\x\\ny");
#else
    // A name with a backslash is escaped as well: x\ny typed out as four characters is shown as
    // \x\\ny, while x, a line break and y gives \x\ny.
    QTest::newRow("backslash") << QByteArray("x\\ny") << QByteArray("\\x\\\\ny");
    QTest::newRow("backslash and a line break") << QByteArray("a\\\nb") << QByteArray("\\a\\\\\\nb");
#endif
}

void TstConsoleLogic::shownNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(shown_name(name.toStdString())), shown);
    // No two names show alike: "x" + line break + "y" and "x\\ny" were once both x\ny.
    const std::string other = name.contains('\n') ? QByteArray(name).replace('\n', "\\n").toStdString()
                                                   : QByteArray(name).replace("\\n", "\n").toStdString();
    // `other` is the name with its line breaks written as backslash and n, or the other way round.
    // Names that hold neither come out unchanged and have nothing to compare. Where a backslash
    // separates folders it is not escaped, so the rule does not apply there.
    if (other != name.toStdString() && !is_separator('\\'))
        QVERIFY(shown_name(other) != shown_name(name.toStdString()));
}

void TstConsoleLogic::yesAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("yes");
    // Letter case and blanks around the word do not matter, nor does the carriage return that a
    // line from a Windows console may end with.
    for (const char *a : {"y", "Y", "yes", "YES", "Yes", "yEs", " y ", "yes\r"})
        QTest::newRow(a) << QByteArray(a) << true;
    // Anything but the whole word counts as no, an empty line included, so files are replaced on a
    // clear yes alone.
    for (const char *a : {"", "n", "no", "ye", "yes please", "j", "y y", "oui"})
        QTest::newRow(a) << QByteArray(a) << false;
}

void TstConsoleLogic::yesAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, yes);
    QCOMPARE(is_yes(answer.toStdString()), yes);
}

void TstConsoleLogic::checkOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("checkFile"); // empty: not the check mode
    QTest::addColumn<bool>("ok");
    QTest::newRow("check") << QStringList{"--check", "a b.check"} << "a b.check" << true;
    // After `--check` the next word is a file name whatever it says: "N" is not read as the flag
    // of the ordinary form.
    QTest::newRow("check a file named N") << QStringList{"--check", "N"} << "N" << true;
    // The option is recognised by its exact spelling, so "./" in front is the way to name a file
    // called "--check".
    QTest::newRow("a file named --check") << QStringList{"./--check", "N"} << "" << true;
    QTest::newRow("check without a file") << QStringList{"--check"} << "" << false;
    QTest::newRow("check with an empty name") << QStringList{"--check", ""} << "" << false;
    QTest::newRow("check two files") << QStringList{"--check", "a", "b"} << "" << false;
}

void TstConsoleLogic::checkOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, checkFile);
    QFETCH(bool, ok);
    const auto r = parse_checksum(words(args));
    QCOMPARE(r.error.empty(), ok);
    QCOMPARE(QString::fromStdString(r.options.checkFile), checkFile);
    // For the ordinary form, the first word must have arrived as the input, unchanged.
    if (ok && checkFile.isEmpty())
        QCOMPARE(QString::fromStdString(r.options.input), args[0]);
}

void TstConsoleLogic::chunkEntriesMatchedByName_data()
{
    QTest::addColumn<std::vector<ChecksumEntry>>("listed");
    QTest::addColumn<int>("code");       // 0: matched
    QTest::addColumn<QString>("names");  // the problem named
    const auto whole = entry("v", 6);
    QTest::newRow("in order") << std::vector{whole, entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
                              << 0 << "";
    QTest::newRow("swapped entries")
        << std::vector{entry("v.002", 2), entry("v.001", 2), whole, entry("v.003", 2)} << 0 << "";
    // Entries are matched by the file they lead to, not by their spelling: "./v.002" and
    // "sub/../v.003" are chunks 2 and 3 of this set.
    QTest::newRow("written ./v.001")
        << std::vector{whole, entry("./v.001", 2), entry("./v.002", 2), entry("sub/../v.003", 2)} << 0
        << "";
    QTest::newRow("input elsewhere") << std::vector{entry("../in/v", 6), entry("v.001", 2), entry("v.002", 2),
                                                    entry("v.003", 2)}
                                     << 0 << "";
    QTest::newRow("no whole-file entry")
        << std::vector{entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)} << int(kExitChecksumFile)
        << "not the whole file";
    QTest::newRow("two whole-file entries")
        << std::vector{whole, entry("w", 6), entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "v, w";
    // The listed sizes do add up, 2 + 2 + 1 + 1 = 6, so the refusal has to come from v.004, which
    // is not among the chunks found.
    QTest::newRow("listed chunk missing")
        << std::vector{whole, entry("v.001", 2), entry("v.002", 2), entry("v.003", 1), entry("v.004", 1)}
        << int(kExitInput) << "missing chunk d/v.004";
    // Here the list is consistent in itself, 2 + 2 = 4, but v.002 was found and is not in it. That
    // counts as a failed verification and not as a broken checksum file, hence the different code.
    QTest::newRow("chunk not listed") << std::vector{entry("v", 4), entry("v.001", 2), entry("v.003", 2)}
                                      << int(kExitVerify) << "d/v.002: not listed";
    QTest::newRow("listed twice")
        << std::vector{whole, entry("v.001", 2), entry("./v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "v.001 is listed twice";
    // Three chunks of 2 bytes make 6, and the whole file is listed with 7.
    QTest::newRow("sizes do not add up")
        << std::vector{entry("v", 7), entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "do not add up";
}

void TstConsoleLogic::chunkEntriesMatchedByName()
{
    QFETCH(std::vector<ChecksumEntry>, listed);
    QFETCH(int, code);
    QFETCH(QString, names);
    // The chunks found are the same for all rows: three of 2 bytes, in a folder "d". The names in
    // the list are relative to the checksum file in that folder, so they have no "d/".
    const std::vector<Chunk> chunks{{"d/v.001", 2}, {"d/v.002", 2}, {"d/v.003", 2}};
    ChunkSums matched;
    const auto [got, message] =
        error_of([&] { matched = match_chunk_entries(listed, chunks, "d/v", "d/v.checksum"); });
    QCOMPARE(got, code);
    QVERIFY2(message.contains(names), qPrintable(message));
    if (code == 0) {
        QCOMPARE(matched.whole.size, uint64_t(6));
        QCOMPARE(int(matched.chunks.size()), 3);
        for (const Sums &s : matched.chunks)
            QCOMPARE(s.size, uint64_t(2));
    }
}

void TstConsoleLogic::outputRules_data()
{
    // The folder holds the input "in" (0640), a checksum file "sums" (0600) that is only
    // consulted, a folder "sub" and an old chunk "old.002"; "listed" is read if it exists.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("there");  // what stands at the target beforehand
    QTest::addColumn<QString>("stale");  // an old file of the set, removed once the output is in
    QTest::addColumn<int>("code");       // of the refusal, 0: prepared
    QTest::addColumn<QString>("says");   // the refusal; or what existing() lists
    QTest::newRow("new output") << "out" << "" << "" << 0 << "";
    QTest::newRow("the input by name") << "in" << "" << "" << int(kExitUsage) << "in: is the input itself";
    // Both names must be found to be one file through its identity, since the paths differ.
    // Replacing "out" would otherwise destroy or hide the input.
    QTest::newRow("a hard link to the input") << "out" << "hard link" << "" << int(kExitUsage)
                                              << "out: is the input itself";
    QTest::newRow("a symbolic link to the input") << "out" << "symlink" << "" << int(kExitUsage)
                                                  << "out: is the input itself";
    QTest::newRow("the consulted file") << "sums" << "" << "" << int(kExitUsage)
                                        << "sums: is the checksum file";
    // "listed" does not exist, so there is no identity to compare and the name alone must be
    // enough for the refusal.
    QTest::newRow("a name read, not there") << "listed" << "" << "" << int(kExitUsage)
                                            << "listed: is the checksum file";
    QTest::newRow("a folder") << "sub" << "" << "" << int(kExitOutput)
                              << "sub: is a folder; give a file name for the output";
    // There is no "out" beforehand: the separator at the end is enough to make the path a
    // folder's.
    QTest::newRow("a name ending in /") << "out/" << "" << "" << int(kExitOutput) << "out/: is a folder";
    QTest::newRow("a name ending in /.") << "sub/." << "" << "" << int(kExitOutput) << "sub/.: is a folder";
    // Common file systems take names of up to 255 bytes. The reason is the system's own, so the
    // row fixes just the beginning of the message.
    QTest::newRow("a name longer than a folder takes") << QString(256, 'n') << "" << "" << int(kExitOutput)
                                                       << QString(256, 'n') + ": ";
#ifdef _WIN32
    QTest::newRow("a device") << "nul.txt" << "" << "" << int(kExitOutput) << "nul.txt: is a device";
    QTest::newRow("a device in a folder") << "sub\\COM1" << "" << "" << int(kExitOutput)
                                          << "sub\\COM1: is a device";
#endif
    QTest::newRow("an existing file") << "out" << "file" << "" << 0 << "out";
    // The link leads to nothing, but its own name is taken, so it needs a yes like a file does.
    QTest::newRow("a dangling link") << "out" << "dangling link" << "" << 0 << "out";
    QTest::newRow("a stale file") << "out" << "" << "old.002" << 0 << "old.002";
    QTest::newRow("existing and stale") << "out" << "file" << "old.002" << 0 << "out, old.002";
    // Old files of the set are removed at the end, so they are held to the same rules as outputs:
    // the input must not be among them.
    QTest::newRow("stale file is the input") << "out" << "" << "in" << int(kExitUsage)
                                             << "in: is the input itself";
    QTest::newRow("stale folder") << "out" << "" << "sub" << int(kExitOutput) << "sub: is a folder";
}

// The rules of every tool's outputs, in one place: refusals, what needs a yes, the permissions.
void TstConsoleLogic::outputRules()
{
    QFETCH(QString, target);
    QFETCH(QString, there);
    QFETCH(QString, stale);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    // Without this, a run started from a terminal would stop at confirm() below and wait for
    // somebody to answer.
    const NoTerminalOnStdin noTerminal;
#ifndef _WIN32
    // A fixed umask makes the expected permissions the same for whoever runs the tests: 022 takes
    // nothing away from 0640.
    const mode_t savedUmask = umask(022);
    auto restoreUmask = qScopeGuard([&] { umask(savedUmask); });
#endif

    write_file("in", "input");
    write_file("sums", "sums");
#ifndef _WIN32
    // The bits are set after the files are written, since the mode of a new file depends on the
    // umask.
    QVERIFY(chmod("in", 0640) == 0);
    QVERIFY(chmod("sums", 0600) == 0);
#endif
    write_file("old.002", "old chunk");
    QVERIFY(QDir().mkdir("sub"));
    if (there == "file") {
        write_file(target, "old");
    } else if (!there.isEmpty()) {
#ifdef _WIN32
        if (there != "hard link")
            QSKIP("symbolic links need a privilege on Windows");
#endif
        // A dangling link points to "nowhere", the other two kinds lead to "in". In each case the
        // entry made is called "out", the target of those rows.
        QVERIFY(make_link(there == "hard link" ? "hard link" : "symlink",
                          there == "dangling link" ? "nowhere" : "in", "out"));
    }
    const InputFile in("in"), sums("sums");
    // Three kinds of kept file: the source, a file known by name and identity, and one with a name
    // but no identity because it is not there.
    const std::vector<KeptInput> inputs{source_input(in, "is the input itself"),
                                        {"sums", sums.id(), "is the checksum file"},
                                        {"listed", std::nullopt, "is the checksum file"}};
    std::vector<std::string> staleFiles;
    if (!stale.isEmpty())
        staleFiles.push_back(stale.toStdString());
    const QStringList before = entries(".");

    std::unique_ptr<OutputPlan> plan;
    // The rules are applied when the plan is built, before anything is written, so a refusal shows
    // up here as the error of the constructor.
    const auto [got, message] = error_of([&] {
        plan = std::make_unique<OutputPlan>(std::vector{target.toStdString()}, staleFiles, inputs);
    });
    QCOMPARE(got, code);
    if (code != 0) {
        QVERIFY2(message.startsWith(says), qPrintable(message));
        // A refused plan has left the folder as it was, with no temporary file in it.
        QCOMPARE(entries("."), before);
        return;
    }
    QStringList existing;
    for (const std::string &e : plan->existing())
        existing << QString::fromStdString(e);
    // Targets come before stale files, so "out, old.002" also fixes the order in which the user is
    // asked about them.
    QCOMPARE(existing.join(", "), says);
#ifndef _WIN32
    // "sums" has the narrower 0600, so a result of 0640 shows that "in" alone was counted.
    QCOMPARE(int(output_mode(inputs)), 0640); // as the input allows; the consulted file does not count
#endif

    const auto [asked, answer] = error_of([&] { plan->confirm("tool"); });
    // With nothing to replace, confirm() returns without a question, which is why it passes here
    // although there is no terminal.
    QCOMPARE(asked, existing.isEmpty() ? 0 : int(kExitNotReplaced));
    if (!existing.isEmpty())
        QVERIFY2(answer.contains("not replaced without a yes on the console (no terminal to ask)"),
                 qPrintable(answer));
    // Without a yes an output never takes an old file's place.
    const auto [committed, why] = error_of([&] {
        const std::unique_ptr<TempOutput> out = plan->create(target.toStdString());
        write_all(out->fd(), "out", "new");
        out->commit();
    });
    // `there` speaks of the target itself. In the row with a stale file alone the question was
    // refused too, but "out" is a new name and may still be put in place.
    if (there.isEmpty()) {
        QCOMPARE(committed, 0);
        QCOMPARE(read_file(target), QByteArray("new"));
#ifndef _WIN32
        QCOMPARE(mode_of(target), 0640);
#endif
    } else {
        QCOMPARE(committed, int(kExitNotReplaced));
        QVERIFY2(why.contains("appeared while working"), qPrintable(why));
        // The output was destroyed as the error left the lambda, and its temporary file must have
        // gone with it.
        QCOMPARE(entries("."), before);
    }
}

void TstConsoleLogic::commitIsAllOrNothing_data()
{
    QTest::addColumn<QString>("old");     // an entry there before, which may be replaced
    QTest::addColumn<QString>("appears"); // an entry that appears while working
    QTest::addColumn<int>("code");
    QTest::newRow("all new") << "" << "" << 0;
    QTest::newRow("old one replaced") << "a" << "" << 0;
    QTest::newRow("old entry replaced") << "c" << "" << 0;
    QTest::newRow("foreign file appears at the last") << "" << "c" << int(kExitNotReplaced);
    // By the time "c" fails, "a" has its turn behind it, so the old content of "a" has to come
    // back: the check below expects "old" in it.
    QTest::newRow("foreign file appears, old one restored") << "a" << "c" << int(kExitNotReplaced);
    QTest::newRow("foreign file at the first") << "" << "a" << int(kExitNotReplaced);
}

void TstConsoleLogic::commitIsAllOrNothing()
{
    QFETCH(QString, old);
    QFETCH(QString, appears);
    QFETCH(int, code);
    QTemporaryDir dir;
    if (!old.isEmpty())
        write_file(dir.filePath(old), "old");
    std::vector<std::unique_ptr<TempOutput>> outs;
    std::vector<TempOutput *> order;
    for (const char *name : {"a", "b", "c"}) {
        // The last argument allows replacing, and it is true just for the name that was there
        // beforehand. An entry that appears later therefore finds every output without that
        // permission for its place.
        outs.push_back(std::make_unique<TempOutput>(path_of(dir, name), 0644, old == name));
        write_all(outs.back()->fd(), name, std::string("new ") + name);
        order.push_back(outs.back().get());
    }
    // Closing one output early makes the set a mixed one, so commit_set has to handle both states
    // in a single run.
    outs[1]->close_file(); // one named, two still unnamed
    // Written after the outputs were created and before the commit, as another program would do it
    // in the middle of a run.
    if (!appears.isEmpty())
        write_file(dir.filePath(appears), "foreign");

    const auto [got, message] = error_of([&] { commit_set(order, {}); });
    // The outputs must be destroyed before the folder is listed, since temporary files still held
    // by them would count as left over.
    outs.clear();
    QCOMPARE(got, code);
    QStringList expected;
    if (code == 0) {
        expected = QStringList{"a", "b", "c"};
        for (const char *name : {"a", "b", "c"})
            QCOMPARE(read_file(dir.filePath(name)), QByteArray("new ") + name);
    } else {
        QVERIFY2(message.contains(appears + ": appeared while working"), qPrintable(message));
        if (!old.isEmpty()) {
            expected << old;
            QCOMPARE(read_file(dir.filePath(old)), QByteArray("old"));
        }
        // The foreign file must stand with its own content whether it appeared at the first output
        // or the last, and the outputs put in place before it must be gone again.
        expected << appears;
        QCOMPARE(read_file(dir.filePath(appears)), QByteArray("foreign"));
    }
    expected.sort();
    expected.removeDuplicates();
    QCOMPARE(entries(dir.path()), expected); // no temporary file either
}

void TstConsoleLogic::inputChangedWhileRead()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    const InputFile in(path_of(dir, "in"));
    // An untouched file passes first; otherwise a check that refuses everything would satisfy the
    // rest of the test.
    QCOMPARE(error_of([&] { in.check_unchanged(); }).first, 0);
#ifdef _WIN32
    // Here an open input refuses writers outright: nothing can change it while it is read.
    QFile writer(dir.filePath("in"));
    QVERIFY(!writer.open(QIODevice::ReadWrite));
    QVERIFY(writer.open(QIODevice::ReadOnly)); // readers are welcome
    QCOMPARE(error_of([&] { in.check_unchanged(); }).first, 0);
    return;
#endif
    {
        // One byte is overwritten, so the size stays at 10 and cannot give the change away. The
        // block closes the file, which writes out QFile's buffer, before the input is looked at
        // again.
        QFile f(dir.filePath("in")); // rewritten in place: same size
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write("X"), 1);
    }
    const auto [code, message] = error_of([&] { in.check_unchanged(); });
    QCOMPARE(code, int(kExitInput));
    QVERIFY2(message.endsWith("in: changed while being read"), qPrintable(message));
}

void TstConsoleLogic::unusableInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // the start of what follows "NAME: "; empty: the system's
    QTest::newRow("missing") << "no such file" << "";
    QTest::newRow("in a missing folder") << "no such folder/x" << "";
    QTest::newRow("a folder") << "sub" << "is a folder, not a file";
#ifdef _WIN32
    // Refused by its name, before it is opened (opening COM1 could wait for ever).
    QTest::newRow("a device") << "NUL" << "is a device, not a file";
    QTest::newRow("a device with an extension") << "com1.txt" << "is a device, not a file";
#else
    QTest::newRow("a device") << "/dev/null" << "is not a regular file";
#endif
}

// Each refusal is one line, "NAME: reason", whichever system gave the reason.
void TstConsoleLogic::unusableInputs()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    QVERIFY(QDir().mkdir("sub"));
    const auto [code, message] = error_of([&] { InputFile in(name.toStdString()); });
    QCOMPARE(code, int(kExitInput));
    QVERIFY2(message.startsWith(name + ": "), qPrintable(message));
    const QString said = message.mid(name.size() + 2);
    // Windows ends its own messages with a full stop and a line break. Those must have been cut
    // off, or the refusal would not be one clean line.
    QVERIFY2(said.size() > 3 && !said.contains('\n') && !said.contains('\r') &&
                 !said.endsWith(' ') && !said.endsWith('.'),
             qPrintable(message));
    if (!reason.isEmpty())
        QCOMPARE(said, reason);
}

void TstConsoleLogic::joinCopiesListedSizes()
{
    // Each chunk is copied at the size it had when the set was listed, and only while it is the
    // file that was listed: one written to since (grown or shrunk) fails the join.
    QTemporaryDir dir;
    write_file(dir.filePath("v.001"), "aaaa");
    write_file(dir.filePath("v.002"), "bbbb");
    write_file(dir.filePath("v.003"), "cccc");
    // The set is listed once here. The files are changed afterwards, while this list keeps the
    // sizes and identities of the first look.
    const std::vector<Chunk> chunks = find_chunks(path_of(dir, "v"));
    QCOMPARE(int(chunks.size()), 3);
    TempOutput same(path_of(dir, "same"), 0644);
    copy_chunks(chunks, same.fd(), "same", [](uint64_t) {});
    same.commit();
    QCOMPARE(read_file(dir.filePath("same")), QByteArray("aaaabbbbcccc"));
    // Copying `listed` into `name` fails on `chunk`, and leaves no output.
    auto refused = [&](const std::vector<Chunk> &listed, const char *name, const QString &chunk) {
        // The output is created inside the lambda, so the error destroys it before commit() and
        // its name must not appear in the folder.
        const auto [code, why] = error_of([&] {
            TempOutput out(path_of(dir, name), 0644);
            copy_chunks(listed, out.fd(), name, [](uint64_t) {});
            out.commit();
        });
        QCOMPARE(code, int(kExitInput));
        QVERIFY2(why.contains(chunk + ": replaced or changed while the set was read"), qPrintable(why));
        QVERIFY(!QFile::exists(dir.filePath(name)));
    };
    // One byte more than listed: v.003 now has 5 bytes. Copying just the 4 listed ones would
    // succeed unnoticed if the file itself were not compared.
    write_file(dir.filePath("v.003"), "cccc+");
    refused(chunks, "grown", "v.003");
    // v.003 is still the longer one from the step before, but the chunks are read in order, so
    // v.002 is the first that does not fit and the one named.
    QVERIFY(QFile::resize(dir.filePath("v.002"), 3));
    refused(chunks, "short", "v.002");

    // A chunk replaced by another file of the same size (a split of the same name meanwhile):
    // the set is no longer the one listed.
    QVERIFY(QFile::resize(dir.filePath("v.002"), 4));
    // Listed afresh, so the present state of v.002 and v.003 is the expected one and v.001 alone
    // can be at fault below.
    const std::vector<Chunk> listed = find_chunks(path_of(dir, "v"));
    // While the old v.001 exists its file number is in use, so the new file must get another one.
    // Made after the removal, it might get the same number again.
    write_file(dir.filePath("new"), "AAAA"); // made while the old one is there: another file
    QVERIFY(QFile::remove(dir.filePath("v.001")));
    QVERIFY(QFile::rename(dir.filePath("new"), dir.filePath("v.001")));
    refused(listed, "mixed", "v.001");
}

void TstConsoleLogic::progressLine_data()
{
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<QByteArray>("drawn"); // the second drawing of the line
    QTest::addColumn<QByteArray>("cleared");
    // The final state: 2048 of 2048 bytes, which is 2.00 KiB of 2.00 KiB.
    const QByteArray line = "work 100%  2.00 KiB of 2.00 KiB  ";
    // A carriage return goes to the start of the line, and ESC [ K erases from there to its end.
    // The same sequence comes before a drawing and clears the line at the end.
    QTest::newRow("xterm") << QByteArray("xterm") << "\r\033[K" + line << QByteArray("\r\033[K");
    // Without escape sequences blanks cover what was there; "(1 KiB" was one character longer.
    QTest::newRow("dumb terminal") << QByteArray("dumb") << "\r" + line << QByteArray("\r");
    QTest::newRow("no TERM") << QByteArray() << "\r" + line << QByteArray("\r");
}

// The one-line progress display on a terminal (a pseudo-terminal as stderr): escape sequences
// only where TERM says the terminal takes them.
void TstConsoleLogic::progressLine()
{
#ifdef _WIN32
    QSKIP("the console's own way is tried by the Windows end-to-end script");
#else
    QFETCH(QByteArray, term);
    QFETCH(QByteArray, drawn);
    QFETCH(QByteArray, cleared);
    // A pseudo-terminal makes stderr a real terminal to the code under test, while the test reads
    // from the master side what was written. Access must be granted and the other side unlocked
    // before it can be opened. O_NOCTTY keeps it from becoming the controlling terminal of the
    // test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    struct termios raw {};
    tcgetattr(terminal, &raw);
    // Raw mode switches off the terminal's own changes to the output, so the bytes read are the
    // bytes written.
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    const QByteArray savedTerm = qgetenv("TERM");
    const int savedErr = dup(2);
    // Set before stderr and TERM are changed, so that a failed check below still leaves both as
    // they were for the rest of the run.
    auto restore = qScopeGuard([&] {
        dup2(savedErr, 2);
        close(savedErr);
        close(terminal);
        close(master);
        qputenv("TERM", savedTerm);
    });
    if (term.isEmpty())
        qunsetenv("TERM");
    else
        qputenv("TERM", term);
    dup2(terminal, 2);
    {
        // A clock of the test's own: a line is drawn once a redraw interval has passed.
        static Progress::Clock::time_point now;
        // The clock is static, so the lambda can read it without a capture, and static values
        // outlive a row: it has to start again for each one.
        now = Progress::Clock::time_point();
        Progress progress("work", 2048, [] { return now; });
        // One interval after the start, the first 1024 bytes draw the line at half. One
        // millisecond short of the next interval nothing is drawn. With that millisecond added,
        // the second 1024 bytes draw it at 100%, and finish() clears it.
        now += Progress::kRedrawInterval;
        progress.add(1024);
        now += Progress::kRedrawInterval - std::chrono::milliseconds(1);
        progress.add(0); // too soon: not drawn
        now += std::chrono::milliseconds(1);
        progress.add(1024);
        progress.finish();
    }
    // Stderr goes back to its own place before the results are read, so nothing else can get into
    // what is checked.
    dup2(savedErr, 2);
    QByteArray shown;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    // The terminal side is still open, so there is no end of file to wait for. 100 ms without new
    // data is taken as the end.
    while (poll(&p, 1, 100) > 0) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        shown.append(buf, n);
    }
    const qsizetype second = shown.indexOf(drawn);
    // Above zero and not merely found: the first drawing has to stand in front of this one.
    QVERIFY2(second > 0, shown.constData());
    QVERIFY2(shown.mid(second).contains(cleared), shown.constData());
    QCOMPARE(shown.count("work "), 2); // drawn twice: once an interval
    QCOMPARE(shown.contains('\033'), term == "xterm");
    if (term != "xterm") { // blanks as wide as the line drawn clear it
        // The width is the distance between the carriage return that starts the second drawing and
        // the next one, without the return itself. As many blanks between two returns must then
        // end the output, leaving the cursor at the start of an empty line.
        const qsizetype width = shown.indexOf('\r', second + 1) - second - 1;
        QVERIFY2(shown.endsWith("\r" + QByteArray(width, ' ') + "\r"), shown.constData());
    }
#endif
}

// The main function sets up a QCoreApplication without a GUI, so the tests need no display. The
// generated .moc comes in below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TstConsoleLogic)
#include "tst_console_logic.moc"
