// The checksum tool run as a process: the lines it prints and saves, names relative to the
// checksum file, and --check of the files it lists (a split's set too, moved or not).
#include "tests/console/expected_outputs.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_output.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <cstdio>

class TstChecksumTools : public QObject {
    Q_OBJECT
private slots:
    void movedSplitSetIsChecked();
    void printedLinesReadByCoreutils_data();
    void printedLinesReadByCoreutils();
    void checkListedFiles_data();
    void checkListedFiles();
    void checkFilesSavedByTheChecksumTool();
    void checksumSaved();
    void printedLinesReadBack_data();
    void printedLinesReadBack();
    void blankLinesWithBlanksAreBlank();
    void writtenDigestsGoEverywhere_data();
    void writtenDigestsGoEverywhere();
    void namesThatLeadToNoFile_data();
    void namesThatLeadToNoFile();
    void joinAndCheckAgreeOnBrokenLists_data();
    void joinAndCheckAgreeOnBrokenLists();
};

namespace {

// What a test does to the checksum file of the set v (v.001 to v.003) before the join and --check
// read it.
enum class ListEdit {
    WholeFact,          // the whole file's fact `tag` given another value
    ChunkFact,          // v.002's fact `tag` given another value
    WholeOfAnotherFile, // the whole file's lines those of another file, which is there in its place
    NoWhole,            // the whole file's lines left out
    SecondWhole,        // the lines of a second file besides the chunks
    ChunkTwice,         // v.002's lines again, as ./v.002
    LastChunkLeftOut,   // v.003's lines left out, and the whole file's SIZE made to add up
    ChunkSkipped,       // v.002's lines left out, and the whole file's SIZE made to add up
    ChunkSkippedAndGone // so, and v.002 removed
};

// The value of a fact changed, still of its form (decimal, or hex digits).
QByteArray other_value(const QByteArray &value, bool decimal)
{
    if (decimal)
        return QByteArray::number(value.toULongLong() + 1);
    return value.left(value.size() - 1) + (value.endsWith('0') ? "1" : "0");
}

// The lines of `name` in `text`, or all lines but them.
QByteArray lines_of(const QByteArray &text, const QByteArray &name, bool keep)
{
    QByteArray out;
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty() && line.contains(" (" + name + ") = ") == keep)
            out += line + "\n";
    return out;
}

QByteArray with_fact(const QByteArray &text, const QByteArray &tag, const QByteArray &name,
                     const QByteArray &value)
{
    QByteArray out;
    const QByteArray start = tag + " (" + name + ") = ";
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty())
            out += (line.startsWith(start) ? start + value : line) + "\n";
    return out;
}

QByteArray value_of(const QByteArray &text, const QByteArray &tag, const QByteArray &name)
{
    const QByteArray start = tag + " (" + name + ") = ";
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(start))
            return line.mid(start.size());
    return {};
}

} // namespace

Q_DECLARE_METATYPE(ListEdit)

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
    QCOMPARE(read_file(dir.filePath("out/20060303_14.05.09_v.avi.check")), checksum_lines("../in/v.avi", "abcdefgh"));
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
    QCOMPARE(read_file(dir.filePath("out/x.check")), checksum_lines("../in/--check", "abcdefgh"));
    ToolRun r = run_tool(kChecksum, {"--check", dir.filePath("out/x.check")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("../in/--check: OK\n" + kChecksumName.toUtf8() + ": 1 file checked"),
             r.out.constData());
    write_file(dir.filePath("in/--check"), "abcdefgX");
    r = run_tool(kChecksum, {"--check", "out/x.check"}, {dir.path()});
    QCOMPARE(r.exitCode, 5);
    QVERIFY2(r.out.startsWith("../in/--check: FAILED (ADLER32 "), r.out.constData());
    // Each fact written is named, in the rows' order, with the value listed.
    qsizetype at = 0;
    for (const quarnel::ChecksumFact *f : written_facts()) {
        if (f->hexDigits == 0)
            continue;
        const QByteArray named = QByteArray(f->tag.data(), qsizetype(f->tag.size())) + " ";
        at = r.out.indexOf(named, at);
        QVERIFY2(at > 0 && r.out.indexOf(", listed " + reference_value(*f, "abcdefgh"), at) > at, r.out.constData());
    }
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

void TstChecksumTools::printedLinesReadByCoreutils_data()
{
    QTest::addColumn<QByteArray>("name");  // its bytes
    QTest::addColumn<QByteArray>("shown"); // as every tool shows it
    QTest::newRow("a tab") << QByteArray("a\tb") << QByteArray("\\a\\tb");
    QTest::newRow("escape sequences") << QByteArray("a\x1b[2Jb\x07\x08") << QByteArray("\\a\\x1b[2Jb\\x07\\x08");
    QTest::newRow("DEL") << QByteArray("e\x7f" "f") << QByteArray("\\e\\x7ff");
    QTest::newRow("a C1 control") << QByteArray("g\xc2\x85h") << QByteArray("\\g\\xc2\\x85h");
    QTest::newRow("not UTF-8") << QByteArray("i\xffj") << QByteArray("\\i\\xffj");
    QTest::newRow("a line break") << QByteArray("k\nl") << QByteArray("\\k\\nl");
    QTest::newRow("a carriage return") << QByteArray("o\rp") << QByteArray("\\o\\rp");
    QTest::newRow("a backslash") << QByteArray("m\\n") << QByteArray("\\m\\\\n");
}

// `sumtally --sha256 NAME N > f` then `sha256sum -c f`, whatever the name that sha256sum itself
// writes: to a file or a pipe the lines keep the name's bytes but for the checksum file's escapes,
// as sha256sum --tag prints them; to a terminal the name is shown escaped (no control byte reaches
// it), and read back by --check alike. The saved file keeps the name's bytes.
void TstChecksumTools::printedLinesReadByCoreutils()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(5000, 31);
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("f")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    }
    const QByteArray folder = QFile::encodeName(dir.path()) + "/";
    QVERIFY(::rename((folder + "f").constData(), (folder + name).constData()) == 0);
    // The name's bytes as the tool's word (the runner passes words as UTF-8).
    QByteArray octal;
    for (const char c : name)
        octal += "\\" + QByteArray::number(uint8_t(c), 8);
    const QString sh = QStandardPaths::findExecutable("sh");
    auto words = [&](const QString &mode) {
        return QStringList{"-c",
                           "n=$(printf \"$1\"); if [ \"$2\" = N ]; then exec \"$0\" --sha256 \"$n\" N; fi; "
                           "exec \"$0\" \"$n\" Y sums",
                           kChecksum, QString::fromLatin1(octal), mode};
    };

    const ToolRun piped = run_tool(sh, words("N"), in_dir(dir.path()));
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, checksum_lines(name, data, sums_and_sha256()));
    write_file(dir.filePath("printed"), piped.out);
    const ToolRun coreutils = run_tool(QStandardPaths::findExecutable("sha256sum"), {"-c", "printed"}, in_dir(dir.path()));
    QVERIFY2(coreutils.exitCode == 0 && coreutils.out.endsWith(": OK\n"), coreutils.out + coreutils.err);
    const ToolRun ours = run_tool(kChecksum, {"--check", "printed"}, in_dir(dir.path()));
    QVERIFY2(ours.exitCode == 0 && ours.out.startsWith(shown + ": OK\n"), ours.out + ours.err);

    RunOptions terminal = in_dir(dir.path());
    terminal.terminal = true;
    const ToolRun onTerminal = run_tool(sh, words("N"), terminal);
    QCOMPARE(onTerminal.exitCode, 0);
    QVERIFY2(onTerminal.err.contains("\\SHA256 (" + shown.mid(1) + ") = "), onTerminal.err.constData());
    QVERIFY2(safe_for_terminal(QByteArray(onTerminal.err).replace('\r', "")), onTerminal.err.constData());
    QByteArray shownLines;
    for (const QByteArray &line : QByteArray(onTerminal.err).replace("\r\n", "\n").split('\n'))
        if (line.startsWith("\\"))
            shownLines += line + "\n";
    write_file(dir.filePath("shown"), shownLines);
    const ToolRun shownBack = run_tool(kChecksum, {"--check", "shown"}, in_dir(dir.path()));
    QVERIFY2(shownBack.exitCode == 0 && shownBack.out.startsWith(shown + ": OK\n"), shownBack.out + shownBack.err);

    const ToolRun saved = run_tool(sh, words("Y"), in_dir(dir.path()));
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(read_file(dir.filePath("sums")), checksum_lines(name, data));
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

void TstChecksumTools::writtenDigestsGoEverywhere_data()
{
    // Each digest row marked written: every checksum file carries it (a split's, sumtally's),
    // the comparison by checksums reports it, and the join and --check hold a file to it.
    QTest::addColumn<QByteArray>("tag");
    for (const quarnel::ChecksumFact *fact : written_facts())
        if (fact->digest)
            QTest::newRow(fact->tag.data()) << QByteArray(fact->tag.data(), qsizetype(fact->tag.size()));
}

void TstChecksumTools::writtenDigestsGoEverywhere()
{
    QFETCH(QByteArray, tag);
    QTemporaryDir dir;
    const QByteArray data = random_bytes(2500, 41);
    QVERIFY(make_set(dir.path(), "v", data, "1", "K", "Y"));
    QByteArray set = checksum_lines("v", data);
    for (int i = 0; i < 3; ++i)
        set += checksum_lines("v.00" + QByteArray::number(i + 1), data.mid(i * 1024, 1024));
    QCOMPARE(read_file(dir.filePath("v.checksum")), set);
    QCOMPARE(run_tool(kChecksum, {"v", "Y", "v.check"}, in_dir(dir.path())).exitCode, 0);
    QCOMPARE(read_file(dir.filePath("v.check")), checksum_lines("v", data));

    write_file(dir.filePath("w"), random_bytes(2500, 42));
    const ToolRun compared = run_tool(kCompare, {"v", "w", "N", "N"}, in_dir(dir.path()));
    QCOMPARE(compared.exitCode, 1);
    QVERIFY2(compared.out.contains("\n" + tag + ":"), compared.out.constData());

    // A chunk whose listed digest alone is another: the join and --check both fail it by its tag.
    const QByteArray start = tag + " (v.002) = ";
    const qsizetype at = set.indexOf(start) + start.size();
    set[at] = set[at] == '0' ? '1' : '0';
    write_file(dir.filePath("v.checksum"), set);
    const ToolRun join = run_tool(kSplitJoin, {"v.001", "joined"}, in_dir(dir.path()));
    QCOMPARE(join.exitCode, 5);
    QVERIFY2(join.err.contains("v.002 (changed)"), join.err.constData());
    const ToolRun check = run_tool(kChecksum, {"--check", "v.checksum"}, in_dir(dir.path()));
    QCOMPARE(check.exitCode, 5);
    QVERIFY2(check.out.contains("v.002: FAILED (" + tag + " "), check.out.constData());
}

void TstChecksumTools::namesThatLeadToNoFile_data()
{
    // A listed name that can name no file says why, not MISSING; a file that is only not there is
    // MISSING.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("longer than a name may be") << QByteArray(256, 'n')
                                               << QByteArray(256, 'n') + ": UNREADABLE (File name too long)\n";
    QTest::newRow("a folder's name too long") << QByteArray(300, 'd') + "/f"
                                              << QByteArray(300, 'd') + "/f: UNREADABLE (File name too long)\n";
    QTest::newRow("standard input") << QByteArray("-")
                                    << QByteArray("-: UNREADABLE (stands for standard input, which --check does "
                                                  "not read; a file named - is listed as ./-)\n");
    QTest::newRow("a file named -, not there") << QByteArray("./-") << QByteArray("./-: MISSING\n");
    QTest::newRow("not there") << QByteArray("absent") << QByteArray("absent: MISSING\n");
}

void TstChecksumTools::namesThatLeadToNoFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    write_file(dir.filePath("sums"), "SHA256 (" + name + ") = " + QByteArray(64, 'a') + "\n");
    const ToolRun r = run_tool(kChecksum, {"--check", "sums"}, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.startsWith(line), r.out.constData());
}

void TstChecksumTools::joinAndCheckAgreeOnBrokenLists_data()
{
    // "--check and the join agree on whether a set is whole": for every broken list, the same
    // status; where the list cannot be used (8), the same message.
    QTest::addColumn<ListEdit>("edit");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("wholeThere"); // for --check; the join has it beside the chunks alike
    QTest::addColumn<int>("exitCode");
    for (const quarnel::ChecksumFact &fact : quarnel::checksum_facts()) {
        if (fact.use == quarnel::FactUse::ReadOnly)
            continue;
        const QByteArray tag = QByteArray(fact.tag.data(), qsizetype(fact.tag.size()));
        // A size that does not add up makes the list unusable; any other fact the set does not give.
        const int status = fact.hexDigits == 0 ? 8 : 5;
        for (const bool there : {false, true})
            QTest::newRow(qPrintable("the whole file's " + tag + (there ? ", the file there" : ""))) << ListEdit::WholeFact << tag << there << status;
        QTest::newRow(qPrintable("a chunk's " + tag)) << ListEdit::ChunkFact << tag << false << status;
    }
    QTest::newRow("the whole file's lines of another file there") << ListEdit::WholeOfAnotherFile << QByteArray() << true << 5;
    QTest::newRow("no whole file") << ListEdit::NoWhole << QByteArray() << false << 8;
    QTest::newRow("two whole files") << ListEdit::SecondWhole << QByteArray() << false << 8;
    QTest::newRow("a chunk listed twice") << ListEdit::ChunkTwice << QByteArray() << false << 8;
    QTest::newRow("the last chunk left out") << ListEdit::LastChunkLeftOut << QByteArray() << false << 5;
    QTest::newRow("a chunk left out") << ListEdit::ChunkSkipped << QByteArray() << false << 5;
    QTest::newRow("a chunk left out and gone") << ListEdit::ChunkSkippedAndGone << QByteArray() << false << 3;
}

void TstChecksumTools::joinAndCheckAgreeOnBrokenLists()
{
    QFETCH(ListEdit, edit);
    QFETCH(QByteArray, tag);
    QFETCH(bool, wholeThere);
    QFETCH(int, exitCode);
    const std::optional<size_t> row = quarnel::fact_by_tag(tag.toStdString());
    const bool decimal = row && quarnel::checksum_facts()[*row].hexDigits == 0;
    QTemporaryDir dir;
    const QByteArray data = random_bytes(3000, 21);
    QVERIFY(make_set(dir.path(), "v", data, "1000", "B", "Y"));
    const QByteArray good = read_file(dir.filePath("v.checksum"));
    const QByteArray other = random_bytes(3000, 22);
    QByteArray text;
    switch (edit) {
    case ListEdit::WholeFact:
        text = with_fact(good, tag, "v", other_value(value_of(good, tag, "v"), decimal));
        break;
    case ListEdit::ChunkFact:
        text = with_fact(good, tag, "v.002", other_value(value_of(good, tag, "v.002"), decimal));
        break;
    case ListEdit::WholeOfAnotherFile:
        write_file(dir.filePath("v"), other);
        text = checksum_lines("v", other) + lines_of(good, "v", false);
        break;
    case ListEdit::NoWhole:
        text = lines_of(good, "v", false);
        break;
    case ListEdit::SecondWhole:
        text = good + checksum_lines("w", other);
        break;
    case ListEdit::ChunkTwice:
        text = good + lines_of(good, "v.002", true).replace("(v.002)", "(./v.002)");
        break;
    case ListEdit::LastChunkLeftOut:
        text = with_fact(lines_of(good, "v.003", false), "SIZE", "v", "2000");
        break;
    case ListEdit::ChunkSkipped:
    case ListEdit::ChunkSkippedAndGone:
        text = with_fact(lines_of(good, "v.002", false), "SIZE", "v", "2000");
        if (edit == ListEdit::ChunkSkippedAndGone)
            QVERIFY(QFile::remove(dir.filePath("v.002")));
        break;
    }
    QVERIFY(text != good);
    write_file(dir.filePath("v.checksum"), text);
    const ToolRun join = run_tool(kSplitJoin, {"v.001", "joined"}, in_dir(dir.path()));
    QVERIFY(!QFileInfo::exists(dir.filePath("joined")));
    if (!wholeThere)
        QVERIFY(QFile::remove(dir.filePath("v")));
    const ToolRun check = run_tool(kChecksum, {"--check", "v.checksum"}, in_dir(dir.path()));
    const QByteArray both = "join: " + join.err + "--check: " + check.out + check.err;
    QVERIFY2(join.exitCode == exitCode, both.constData());
    QVERIFY2(check.exitCode == exitCode, both.constData());
    if (exitCode == 8)
        QCOMPARE(check.err.mid(kChecksumName.size()), join.err.mid(kSplitJoinName.size()));
    else
        QVERIFY2(check.out.contains(exitCode == 3 ? ": MISSING" : ": FAILED (") || check.out.contains(": NOT LISTED ("),
                 both.constData());
}

QTEST_GUILESS_MAIN(TstChecksumTools)
#include "tst_checksum_tools.moc"
