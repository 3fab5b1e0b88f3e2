// The plain functions of console/cli: the command-line words of each tool and its options, --help's
// and the man page's list of options, the names as shown, the progress line; and the tool table
// against the build's list.
#include "common/console_tools.h"
#include "console/cli/args.h"
#include "console/cli/help_text.h"
#include "console/cli/options.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/files/paths.h"
#include "tests/common/test_environment.h"

#include <QRegularExpression>
#include <QtTest>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace quarnel;
using quarnel::testing::restoreTestEnvironment;

namespace {

// Each word stays an element of its own, empty ones included, so a row can hand a parser the empty
// argument a shell would pass for "".
std::vector<std::string> words(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &w : list)
        out.push_back(w.toStdString());
    return out;
}

} // namespace

// Qt Test runs each slot X once for every row that X_data adds, and QFETCH finds a column by its
// name and type, so both must change together. The parsers are called in this process and no tool
// is started. Of these tests only progressLine changes state of the whole process (descriptor 2
// and TERM), so it is the one that has to put things back.
class TstCli : public QObject {
    Q_OBJECT
private slots:
    void chunkSize_data();
    void chunkSize();
    void toolTableMatchesTheBuildList();
    void splitJoinWords_data();
    void splitJoinWords();
    void compareAndChecksumWords_data();
    void compareAndChecksumWords();
    void shownNames_data();
    void shownNames();
    void checkOption_data();
    void checkOption();
    void optionWords_data();
    void optionWords();
    void refusalsNameTheOption_data();
    void refusalsNameTheOption();
    void helpAndManualListTheToolsOptions_data();
    void helpAndManualListTheToolsOptions();
    void progressLine_data();
    void progressLine();
};

// The build's list (QUARNEL_CONSOLE_TOOLS: "folder=name", the folder named for the tool's work)
// and the table of common/console_tools.h name the same programs in the same order.
void TstCli::toolTableMatchesTheBuildList()
{
    const QStringList list = QStringLiteral(QUARNEL_CONSOLE_TOOLS_LIST).split(',');
    // The sizes are compared first because a failed QCOMPARE leaves the function: past this line
    // every index below kConsoleTools.size() is valid in the list too.
    QCOMPARE(list.size(), qsizetype(kConsoleTools.size()));
    for (size_t i = 0; i < kConsoleTools.size(); ++i) {
        const QStringList entry = list[qsizetype(i)].split('=');
        // Both halves are indexed below, so an entry without "=", or with two of them, has to stop
        // the test here.
        QCOMPARE(entry.size(), 2);
        // A string_view need not end in a NUL, hence the explicit size in the conversion.
        const std::string_view name = kConsoleTools[i].name;
        QCOMPARE(entry[1], QString::fromUtf8(name.data(), qsizetype(name.size())));
        const std::string_view work = kConsoleTools[i].work;
        QCOMPARE(entry[0], QString::fromUtf8(work.data(), qsizetype(work.size())));
        // The lookup by enum value must give the name in the same row, so a row whose tool and
        // name do not belong together fails even when the build's list agrees with it.
        QCOMPARE(console_tool_name(kConsoleTools[i].tool), name);
    }
}

// 0 can stand for a refusal because a size of zero is refused as well ("zero" below), so no
// accepted row would ever need it as its result.
void TstCli::chunkSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qulonglong>("bytes"); // 0: refused
    QTest::newRow("bytes") << "700" << "B" << 700ull;
    QTest::newRow("KiB") << "3" << "K" << 3072ull;
    // The unit multiplies by powers of 1024: 700 * 1048576 = 734003200.
    QTest::newRow("MiB") << "700" << "M" << 734003200ull;
    QTest::newRow("leading zeros") << "007" << "B" << 7ull;
    // This is 2^63 - 1, the largest value a signed 64-bit file offset holds; it must come through
    // exactly.
    QTest::newRow("largest in bytes") << "9223372036854775807" << "B" << 9223372036854775807ull;
    // 8796093022207 is 2^43 - 1, so the product is 2^63 - 2^20 and still fits a signed offset. One
    // MiB more makes exactly 2^63, which the row "overflows with unit" expects to be refused.
    QTest::newRow("largest in MiB") << "8796093022207" << "M" << 8796093022207ull * 1048576;
    QTest::newRow("zero") << "0" << "M" << 0ull;
    QTest::newRow("empty") << "" << "M" << 0ull;
    QTest::newRow("letters") << "abc" << "M" << 0ull;
    QTest::newRow("blank inside") << "2 5" << "M" << 0ull;
    // The usual C conversions take a leading sign, and for unsigned results even a minus; a size
    // here is digits and nothing else.
    QTest::newRow("sign") << "+5" << "M" << 0ull;
    QTest::newRow("negative") << "-5" << "M" << 0ull;
    QTest::newRow("fraction") << "1.5" << "M" << 0ull;
    // About 10^20, beyond even an unsigned 64-bit number (about 1.8 * 10^19): the conversion must
    // notice this and not wrap round to some smaller size.
    QTest::newRow("overflows 64 bits") << "99999999999999999999" << "B" << 0ull;
    // 2^63 fits in uint64_t, the type of the result, so this row is what holds the limit to the
    // signed range.
    QTest::newRow("past off_t") << "9223372036854775808" << "B" << 0ull;
    QTest::newRow("overflows with unit") << "8796093022208" << "M" << 0ull;
    QTest::newRow("lower-case unit") << "5" << "m" << 0ull;
    QTest::newRow("unit word") << "5" << "MB" << 0ull;
    QTest::newRow("empty unit") << "5" << "" << 0ull;
}

// parse_chunk_size returns a variant, either the size in bytes or a message. A refusal has to
// carry a message that is not empty; its wording is left open.
void TstCli::chunkSize()
{
    QFETCH(QString, size);
    QFETCH(QString, unit);
    QFETCH(qulonglong, bytes);
    const auto r = parse_chunk_size(size.toStdString(), unit.toStdString());
    if (bytes == 0) {
        QVERIFY(std::holds_alternative<std::string>(r));
        QVERIFY(!std::get<std::string>(r).empty());
    } else {
        QVERIFY(std::holds_alternative<uint64_t>(r));
        QCOMPARE(std::get<uint64_t>(r), uint64_t(bytes));
    }
}

// A split is five words (input, size, unit, flag, output) and a join two (first chunk, output).
// Each row of shape "split" must ask for 700 M with Y and the output /d/v.avi, since the test
// checks those values for all of them; only the input may differ.
void TstCli::splitJoinWords_data()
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
    // An empty size left unquoted in a shell vanishes and does not arrive as an empty word. The
    // four words left fit neither a split nor a join.
    QTest::newRow("empty size leaves four words") << QStringList{"/d/v.avi", "M", "Y", "/d/v.avi"}
                                                  << "error";
    QTest::newRow("flag lower case") << QStringList{"/d/v.avi", "7", "M", "y", "/d/v.avi"} << "error";
    QTest::newRow("flag empty") << QStringList{"/d/v.avi", "7", "M", "", "/d/v.avi"} << "error";
    QTest::newRow("unit G") << QStringList{"/d/v.avi", "7", "G", "N", "/d/v.avi"} << "error";
    QTest::newRow("empty output") << QStringList{"/d/v.avi", "7", "M", "N", ""} << "error";
    QTest::newRow("empty join output") << QStringList{"/d/v.avi.001", ""} << "error";
    // --help stands alone: a first chunk named --help is ./--help.
    QTest::newRow("help among others") << QStringList{"--help", "x"} << "error";
    QTest::newRow("-h") << QStringList{"-h"} << "help";
    QTest::newRow("join of a first chunk named like an option") << QStringList{"./--help.001", "x"} << "join";
    // A join starts from the first chunk, so a name ending in .002 is refused although the number
    // of words is right.
    QTest::newRow("join, not .001") << QStringList{"v.avi.002", "v.avi"} << "error";
    QTest::newRow("split after --yes and --quiet")
        << QStringList{"--yes", "--quiet", "/d/v.avi", "700", "M", "Y", "/d/v.avi"} << "split";
    // After -- the word -x is the input, not an option; without it the dash would put the word in
    // doubt.
    QTest::newRow("split of an input named -x after --") << QStringList{"--", "-x", "700", "M", "Y", "/d/v.avi"}
                                                         << "split";
}

// The order of the questions matters: a variant holds one of its alternatives whatever the
// outcome, so r.options tells split from join only once help, version and an error are ruled out.
void TstCli::splitJoinWords()
{
    QFETCH(QStringList, args);
    QFETCH(QString, shape);
    const auto r = parse_split_join(words(args));
    QString got = r.special == Special::Help      ? "help"
                  : r.special == Special::Version ? "version"
                  : !r.error.empty()              ? "error"
                  : std::holds_alternative<SplitOptions>(r.options) ? "split"
                                                                    : "join";
    QCOMPARE(got, shape);
    if (shape == "split") {
        const auto &s = std::get<SplitOptions>(r.options);
        QCOMPARE(s.chunkSize, uint64_t(700) << 20);
        QVERIFY(s.saveChecksum);
        // The input is counted from the end because options may stand before it: with --yes
        // --quiet there are 7 words and the input is args[2]; with -- there are 6 and it is
        // args[1].
        QCOMPARE(s.input, args[args.size() - 5].toStdString());
        QCOMPARE(s.output, std::string("/d/v.avi"));
    }
}

// The test expects byteToByte set and save unset for each accepted compare row, so such a row has
// to end in Y, N. For checksum the output path goes with the flag: required after Y, refused after
// N.
void TstCli::compareAndChecksumWords_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // A blank and a double quote are plain characters of a name here; the words arrive already
    // separated and nothing is unquoted again.
    QTest::newRow("compare") << "compare" << QStringList{"a b", "c\"d", "Y", "N"} << true;
    QTest::newRow("compare three words") << "compare" << QStringList{"a", "b", "Y"} << false;
    QTest::newRow("compare mode X") << "compare" << QStringList{"a", "b", "X", "N"} << false;
    QTest::newRow("compare save empty") << "compare" << QStringList{"a", "b", "Y", ""} << false;
    QTest::newRow("compare empty second") << "compare" << QStringList{"a", "", "Y", "N"} << false;
    QTest::newRow("checksum N") << "checksum" << QStringList{"a", "N"} << true;
    QTest::newRow("checksum Y with output") << "checksum" << QStringList{"a", "Y", "o"} << true;
    QTest::newRow("checksum Y without output") << "checksum" << QStringList{"a", "Y"} << false;
    QTest::newRow("checksum N with output") << "checksum" << QStringList{"a", "N", "o"} << false;
    QTest::newRow("checksum empty flag") << "checksum" << QStringList{"a", ""} << false;
    QTest::newRow("checksum four words") << "checksum" << QStringList{"a", "Y", "o", "p"} << false;
}

void TstCli::compareAndChecksumWords()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    if (tool == "compare") {
        const auto r = parse_compare(words(args));
        QCOMPARE(r.error.empty(), ok);
        if (ok) {
            QCOMPARE(r.options.other, args[1].toStdString());
            QVERIFY(r.options.byteToByte);
            QVERIFY(!r.options.save);
        }
    } else {
        const auto r = parse_checksum(words(args));
        QCOMPARE(r.error.empty(), ok);
        // The third word is the output; with two words (flag N) the output must stay empty.
        if (ok)
            QCOMPARE(r.options.output, args.size() == 3 ? args[2].toStdString() : std::string());
    }
}

// A name in which something had to be escaped is shown with an extra backslash in front, one that
// needs no escaping as it is. Thus "a", line break, "b" shows as a backslash, then a, then \n,
// then b, and cannot be mistaken for a name that really contains those characters.
void TstCli::shownNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("v.avi") << QByteArray("v.avi");
    QTest::newRow("UTF-8 kept") << QByteArray("Fähre 名.bin") << QByteArray("Fähre 名.bin");
    QTest::newRow("escape sequence") << QByteArray("a\x1b]0;pwned\x07z") << QByteArray("\\a\\x1b]0;pwned\\x07z");
    QTest::newRow("line breaks and tab") << QByteArray("a\nb\rc\td") << QByteArray("\\a\\nb\\rc\\td");
    // The length is given because QByteArray would otherwise end the name at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\\a\\x00b");
    QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("\\a\\x7f");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("\\caf\\xe9");
    // C2 9B is valid UTF-8 for U+009B, a control character some terminals take like ESC [, so both
    // of its bytes are escaped. The literal is cut in two because a hex escape would swallow the 2
    // that follows.
    QTest::newRow("encoded C1 control") << QByteArray("a\xc2\x9b" "2J") << QByteArray("\\a\\xc2\\x9b2J");
    // C0 AF would be "/" written in two bytes, a form UTF-8 forbids, so the bytes are shown as
    // hex. The first backslash of the result is the mark, the second belongs to \xc0.
    QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf") << QByteArray("\\\\xc0\\xaf");
    // E5 announces three bytes and the name ends after two; the check for valid UTF-8 must not
    // read past the end.
    QTest::newRow("cut sequence at the end") << QByteArray("a\xe5\x90") << QByteArray("\\a\\xe5\\x90");
    // The first 4096 bytes are shown, then the full length. The cut alone does not bring the
    // leading backslash, as nothing was escaped.
    QTest::newRow("past 4096 bytes") << QByteArray(5000, 'n')
                                     << QByteArray(4096, 'n') + "... (5000 bytes)";
#ifdef _WIN32
    // A backslash separates folders here; no name holds one.
    QTest::newRow("backslash") << QByteArray("d\\x\\ny") << QByteArray("d\\x\\ny");
#else
    // A name may hold a backslash here, so it is doubled and the name marked; otherwise it would
    // read like an escape.
    QTest::newRow("backslash") << QByteArray("x\\ny") << QByteArray("\\x\\\\ny");
    QTest::newRow("backslash and a line break") << QByteArray("a\\\nb") << QByteArray("\\a\\\\\\nb");
#endif
}

void TstCli::shownNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(shown_name(name.toStdString())), shown);
    // No two names show alike: "x" + line break + "y" and "x\\ny" were once both x\ny.
    const std::string other = name.contains('\n') ? QByteArray(name).replace('\n', "\\n").toStdString()
                                                   : QByteArray(name).replace("\\n", "\n").toStdString();
    // A name with neither a line break nor a written \n gives itself back and has no twin to
    // compare. Where the backslash separates folders it is not part of a name, so the pair is not
    // tried there.
    if (other != name.toStdString() && !is_separator('\\'))
        QVERIFY(shown_name(other) != shown_name(name.toStdString()));
}

// N and Y are refused straight after --check, since they may be meant as the flag; ./N is the way
// to check a file of that name.
void TstCli::checkOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("checkFile"); // empty: not the check mode
    QTest::addColumn<bool>("ok");
    QTest::newRow("check") << QStringList{"--check", "a b.check"} << "a b.check" << true;
    // "sumtally INPUT N" as the front end composes it for an input named --check: never a check
    // of a file N.
    QTest::newRow("check a file named N") << QStringList{"--check", "N"} << "" << false;
    QTest::newRow("check a file named Y") << QStringList{"--check", "Y"} << "" << false;
    QTest::newRow("check ./N") << QStringList{"--check", "./N"} << "./N" << true;
    QTest::newRow("check after --quiet") << QStringList{"--quiet", "--check", "c"} << "c" << true;
    QTest::newRow("check a file named like an option") << QStringList{"--check", "--yes"} << "--yes" << true;
    // The checking mode does not combine with --sha256, though either is accepted without the
    // other.
    QTest::newRow("check with --sha256") << QStringList{"--sha256", "--check", "c"} << "" << false;
    // The word does not begin with a dash, so this sums a file: accepted, with no checkFile.
    QTest::newRow("a file named --check") << QStringList{"./--check", "N"} << "" << true;
    QTest::newRow("check without a file") << QStringList{"--check"} << "" << false;
    QTest::newRow("check with an empty name") << QStringList{"--check", ""} << "" << false;
    QTest::newRow("check two files") << QStringList{"--check", "a", "b"} << "" << false;
}

void TstCli::checkOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, checkFile);
    QFETCH(bool, ok);
    const auto r = parse_checksum(words(args));
    QCOMPARE(r.error.empty(), ok);
    // Refused rows expect an empty name too: after an error such as --check a b, checkFile must
    // not keep the "a".
    QCOMPARE(QString::fromStdString(r.options.checkFile), checkFile);
    if (ok && checkFile.isEmpty())
        QCOMPARE(QString::fromStdString(r.options.input), args[0]);
}

// The options in "given" must stand in the order of kOptions, not in that of the command line,
// because the test collects them by walking that table. Each row shows what read_options makes of
// the words before a tool's parser judges them.
void TstCli::optionWords_data()
{
    QTest::addColumn<int>("tool"); // a ConsoleTool
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("given"); // "NAME" or "NAME=ARGUMENT"
    QTest::addColumn<QStringList>("positional");
    QTest::addColumn<QString>("error"); // part of it; empty: none
    const int sums = int(ConsoleTool::Checksum), split = int(ConsoleTool::SplitJoin);
    QTest::newRow("options, then words") << sums << QStringList{"--yes", "--quiet", "a", "N"}
                                         << QStringList{"--yes", "--quiet"} << QStringList{"a", "N"} << "";
    QTest::newRow("an option after a word is a word")
        << sums << QStringList{"a", "--yes", "N"} << QStringList{} << QStringList{"a", "--yes", "N"} << "";
    QTest::newRow("-- ends the options") << sums << QStringList{"--quiet", "--", "--yes", "N"}
                                         << QStringList{"--quiet"} << QStringList{"--yes", "N"} << "";
    // Only the first -- is taken away; a second one is an ordinary word.
    QTest::newRow("-- once only") << sums << QStringList{"--", "--", "N"} << QStringList{}
                                  << QStringList{"--", "N"} << "";
    // An option given by its alias is reported under its long name, so later code has one name to
    // ask for.
    QTest::newRow("the alias") << split << QStringList{"-h"} << QStringList{"--help"} << QStringList{} << "";
    QTest::newRow("the argument is the next word, whatever it is")
        << sums << QStringList{"--check", "--yes"} << QStringList{"--check=--yes"} << QStringList{} << "";
    // read_options makes no complaint here: it leaves the word among the others, and the refusal
    // comes from the tool's parser (see "another tool's option" further down).
    QTest::newRow("an option of another tool is a word")
        << split << QStringList{"--check", "x"} << QStringList{} << QStringList{"--check", "x"} << "";
    // The error does not empty the result: the option is still there once and the words after it
    // are still sorted out.
    QTest::newRow("the same option twice") << sums << QStringList{"--yes", "--yes", "a", "N"}
                                           << QStringList{"--yes"} << QStringList{"a", "N"} << "--yes is given twice";
    // An option that lacks its argument does not count as given, while those before it do.
    QTest::newRow("no argument") << sums << QStringList{"--quiet", "--check"} << QStringList{"--quiet"}
                                 << QStringList{} << "--check needs its FILE after it";
    QTest::newRow("a single dash is a word") << sums << QStringList{"-", "N"} << QStringList{}
                                             << QStringList{"-", "N"} << "";
}

void TstCli::optionWords()
{
    QFETCH(int, tool);
    QFETCH(QStringList, args);
    QFETCH(QStringList, given);
    QFETCH(QStringList, positional);
    QFETCH(QString, error);
    const OptionWords r = read_options(ConsoleTool(tool), words(args));
    QStringList got;
    // The argument is joined with "=" only for options that take one, so --check --yes becomes
    // "--check=--yes" and a bare --yes stays as it is.
    for (const OptionRow &row : kOptions)
        if (r.options.has(row.option))
            got << QString::fromUtf8(row.name.data(), qsizetype(row.name.size())) +
                       (row.argument.empty() ? QString() : "=" + QString::fromStdString(r.options.argument(row.option)));
    QCOMPARE(got, given);
    QStringList rest;
    for (const std::string &w : r.positional)
        rest << QString::fromStdString(w);
    QCOMPARE(rest, positional);
    // An expected error needs to be only a part of the message, but an empty one demands that
    // there be no error at all.
    QVERIFY2(error.isEmpty() ? r.error.empty() : QString::fromStdString(r.error).contains(error), r.error.c_str());
}

// These messages are compared whole, unlike those of optionWords, so a change of wording in a
// parser has to be made here as well.
void TstCli::refusalsNameTheOption_data()
{
    QTest::addColumn<QString>("tool"); // split_join, compare, checksum
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("misspelt, the nearest named") << "checksum" << QStringList{"--sha265", "a", "N"}
                                                 << "unknown option --sha265; did you mean --sha256?";
    QTest::newRow("swapped letters") << "compare" << QStringList{"--yse", "a", "b", "Y", "N"}
                                     << "unknown option --yse; did you mean --yes?";
    // An argument is the next word, never joined with "="; the suggestion is found from the part
    // before it.
    QTest::newRow("with =") << "checksum" << QStringList{"--check=x.sum"}
                            << "unknown option --check=x.sum; did you mean --check?";
    QTest::newRow("nothing near") << "compare" << QStringList{"--frobnicate", "a", "b", "Y"}
                                  << "unknown option --frobnicate";
    QTest::newRow("another tool's option") << "split_join" << QStringList{"--check", "x.checksum"}
                                           << "unknown option --check (an option of " +
                                                  QString::fromUtf8(console_tool_name(ConsoleTool::Checksum).data()) + ")";
    // Compare "a file named -x" below: -x N is a complete INPUT N, so -x is taken for a file,
    // while -x Y lacks its output and the dashed word is blamed first.
    QTest::newRow("a short word, no guess") << "checksum" << QStringList{"-x", "Y"} << "unknown option -x";
    // Options end at the first other word, so --quiet arrives as a fifth word; the message
    // explains the order and not just the wrong number of words.
    QTest::newRow("an option last") << "compare" << QStringList{"a", "b", "Y", "N", "--quiet"}
                                    << "--quiet: options come before the other words";
    // Where the words fit, a dashed first word is a file's name.
    QTest::newRow("a file named -x") << "checksum" << QStringList{"-x", "N"} << "";
    QTest::newRow("a file named --sha265") << "checksum" << QStringList{"--sha265", "N"} << "";
    QTest::newRow("a file named --draft.txt") << "compare" << QStringList{"--draft.txt", "b", "Y", "N"} << "";
    // After --, no word is taken for an option.
    QTest::newRow("after --, the words' own refusal") << "checksum" << QStringList{"--", "-x", "Y"}
                                                      << "Y needs an output path after it";
    QTest::newRow("--version among others") << "compare" << QStringList{"--version", "--quiet"}
                                            << "--version takes no other words";
    // The front end's "sumtally INPUT Y OUTPUT" for an input named --yes and an output named N.
    QTest::newRow("a flag right after an option") << "checksum" << QStringList{"--yes", "Y", "N"}
                                                  << "Y right after the options is no file name (a file of that name is ./Y)";
    QTest::newRow("a flag right after --") << "checksum" << QStringList{"--", "N", "N"}
                                           << "N right after the options is no file name (a file of that name is ./N)";
    // The refusal of a flag as first word holds only after options or --. With none before it, Y N
    // is a file named Y and the flag N.
    QTest::newRow("a file named Y without options") << "checksum" << QStringList{"Y", "N"} << "";
    QTest::newRow("a flag as an option's word") << "checksum" << QStringList{"--check", "N"}
                                                << "--check takes its FILE, not N (a file of that name is ./N)";
}

// Just the error is looked at; an empty one means the words were accepted.
void TstCli::refusalsNameTheOption()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const std::vector<std::string> w = words(args);
    const std::string got = tool == "split_join" ? parse_split_join(w).error
                            : tool == "compare"  ? parse_compare(w).error
                                                 : parse_checksum(w).error;
    QCOMPARE(QString::fromStdString(got), error);
}

void TstCli::helpAndManualListTheToolsOptions_data()
{
    // The enum travels as an int, which spares declaring it to Qt's meta-type system; the test
    // casts it back. Rows come from the table itself, so a tool added there is covered without a
    // change here.
    QTest::addColumn<int>("tool");
    for (const ConsoleToolRow &row : kConsoleTools)
        QTest::newRow(row.name.data()) << int(row.tool);
}

// --help and the man page show the tool's rows of the option table, in its order, and no other.
void TstCli::helpAndManualListTheToolsOptions()
{
    QFETCH(int, tool);
    const QString help = QString::fromStdString(options_help(ConsoleTool(tool), 78));
    const QString manual = QString::fromStdString(options_manual(ConsoleTool(tool)));
    QString helpWords = help;
    // The help is wrapped to the width asked for, so a description may run over several lines;
    // with each run of white space made one blank it can be searched for as one string.
    helpWords.replace(QRegularExpression("\\s+"), " ");
    QVERIFY(manual.startsWith(".SH OPTIONS\n"));
    // Each search starts where the last one hit. An option listed out of the table's order is then
    // not found, and that is how the order gets checked.
    qsizetype inHelp = 0, inManual = 0;
    for (const OptionRow &row : kOptions) {
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        const QString text = QString::fromUtf8(row.help.data(), qsizetype(row.help.size())) + ".";
        if (!takes(ConsoleTool(tool), row)) {
            // The name is looked for only as an entry, after two blanks or after an alias and a
            // comma, so that another option's description may still mention it.
            QVERIFY2(!help.contains("  " + name + " ") && !help.contains(", " + name + " "), qPrintable(name));
            QVERIFY2(!manual.contains(QString::fromStdString(roff_text(row.name)) + "\\fR"), qPrintable(name));
            continue;
        }
        inHelp = helpWords.indexOf(name, inHelp);
        QVERIFY2(inHelp >= 0, qPrintable(name));
        inHelp = helpWords.indexOf(text, inHelp);
        QVERIFY2(inHelp >= 0, qPrintable(text));
        // The first character is left out of the search, so the manual may write it differently
        // from the table, as with a capital letter.
        inManual = manual.indexOf(QString::fromStdString(roff_text(row.help)).mid(1), inManual);
        QVERIFY2(inManual >= 0, qPrintable(text));
    }
    // The limit is the width passed to options_help above; the two must change together.
    for (const QString &line : help.chopped(1).split('\n'))
        QVERIFY2(line.size() <= 78, qPrintable(line));
}

void TstCli::progressLine_data()
{
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<QByteArray>("drawn"); // the second drawing of the line
    QTest::addColumn<QByteArray>("cleared");
    const QByteArray line = "work 100%  2.00 KiB of 2.00 KiB  ";
    QTest::newRow("xterm") << QByteArray("xterm") << "\r\033[K" + line << QByteArray("\r\033[K");
    // Without escape sequences blanks cover what was there; "(1 KiB" was one character longer.
    QTest::newRow("dumb terminal") << QByteArray("dumb") << "\r" + line << QByteArray("\r");
    QTest::newRow("no TERM") << QByteArray() << "\r" + line << QByteArray("\r");
}

// The one-line progress display on a terminal (a pseudo-terminal as stderr): escape sequences
// only where TERM says the terminal takes them.
void TstCli::progressLine()
{
#ifdef _WIN32
    QSKIP("the console's own way is tried by the Windows end-to-end script");
#else
    QFETCH(QByteArray, term);
    QFETCH(QByteArray, drawn);
    QFETCH(QByteArray, cleared);
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test.
    // grantpt and unlockpt have to come before the other end is opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    struct termios raw {};
    tcgetattr(terminal, &raw);
    // Raw mode turns off the terminal's own processing of output, such as a line feed becoming
    // \r\n, so the bytes read at the master are those that were written.
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    const int savedErr = dup(2);
    // A failing QVERIFY or QCOMPARE returns from the function at once. The guard is set before
    // TERM and descriptor 2 are touched, so on each way out stderr is put back and the descriptors
    // are closed.
    auto restore = qScopeGuard([&] {
        dup2(savedErr, 2);
        close(savedErr);
        close(terminal);
        close(master);
        restoreTestEnvironment();
    });
    // An empty value in the row stands for a variable that is not set at all, which is not the
    // same as TERM being empty.
    if (term.isEmpty())
        qunsetenv("TERM");
    else
        qputenv("TERM", term);
    // The terminal must be at descriptor 2 before Progress is built and stay there until it is
    // destroyed, hence the block that ends before stderr comes back.
    dup2(terminal, 2);
    {
        // A clock of the test's own: a line is drawn once a redraw interval has passed.
        static Progress::Clock::time_point now;
        // The clock is static so that the lambda can use it without a capture; it therefore lives
        // on from row to row and is set back here.
        now = Progress::Clock::time_point();
        Progress progress("work", 2048, [] { return now; });
        // One full interval has passed since the start, so the next add draws for the first time,
        // at 1024 of 2048 bytes. The add(0) comes 1 ms short of the second interval, and the last
        // add exactly on it.
        now += Progress::kRedrawInterval;
        progress.add(1024);
        now += Progress::kRedrawInterval - std::chrono::milliseconds(1);
        progress.add(0); // too soon: not drawn
        now += std::chrono::milliseconds(1);
        progress.add(1024);
        progress.finish();
    }
    // Stderr is restored before the checks, so that whatever is printed from here on does not end
    // up in the pseudo-terminal.
    dup2(savedErr, 2);
    QByteArray shown;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    // The terminal end stays open in this process, so no end of file will come and a bare read
    // would block. 100 ms without new bytes counts as the end of the output.
    while (poll(&p, 1, 100) > 0) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        shown.append(buf, n);
    }
    const qsizetype second = shown.indexOf(drawn);
    // -1 means the line was not found, and 0 that nothing was drawn before it; the first drawing
    // must come ahead of it.
    QVERIFY2(second > 0, shown.constData());
    QVERIFY2(shown.mid(second).contains(cleared), shown.constData());
    QCOMPARE(shown.count("work "), 2); // drawn twice: once an interval
    // This works both ways: xterm must get escape sequences, and the other two rows must not
    // contain a single one.
    QCOMPARE(shown.contains('\033'), term == "xterm");
    if (term != "xterm") { // blanks as wide as the line drawn clear it
        // The width runs from behind the \r that starts the second drawing to the next \r, 33
        // characters if the line is just the expected text. As many blanks between two \r must end
        // the output: fewer would leave a rest of the line standing.
        const qsizetype width = shown.indexOf('\r', second + 1) - second - 1;
        QVERIFY2(shown.endsWith("\r" + QByteArray(width, ' ') + "\r"), shown.constData());
    }
#endif
}

// The guiless main makes a QCoreApplication, so the test runs without a display. The .moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
