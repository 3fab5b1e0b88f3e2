// The plain functions of console/checksum_file: the checksum file format, the names of a split's
// chunks, and which entry of a split's checksum file is the whole file.
#include "console/checksum_file/checksum_file.h"
#include "console/checksum_file/split_set.h"
#include "console/cli/errors.h"
#include "console/files/paths.h"
#include "tests/console/listed_entries.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_error.h"

#include <QtTest>

#include <optional>

using namespace quarnel;

// Calls the checksum file functions directly, without running a tool. The name tests pin down that
// a chunk number has one spelling, and the split-set test builds on that: listed_set() takes the
// base from the checksum file's name and sorts the entries into chunks and one whole file. The
// format tests write entries as text and parse them back, then feed the parser damaged, oversized
// or foreign text, whole or in pieces. Most tests take their rows from the _data() slot of the
// same name, which Qt Test runs first; no state passes from one test to another.
class TstChecksumFile : public QObject {
    Q_OBJECT
private slots:
    void chunkNames_data();
    void chunkNames();
    void chunkNamesOfASet_data();
    void chunkNamesOfASet();
    void wholeFileOfASplit_data();
    void wholeFileOfASplit();
    void checksumFileRoundTrip_data();
    void checksumFileRoundTrip();
    void checksumFileErrors_data();
    void checksumFileErrors();
    void checksumFileRefusedAtItsFirstLongLine();
    void otherFormsReadAlike_data();
    void otherFormsReadAlike();
};

void TstChecksumFile::chunkNames_data()
{
    QTest::addColumn<qulonglong>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1ull << "v.avi.001";
    QTest::newRow("tenth") << 10ull << "v.avi.010";
    QTest::newRow("last three-digit") << 999ull << "v.avi.999";
    // Three digits are a minimum width, not a limit: 1 is padded to 001, while 1000 simply takes a
    // fourth digit.
    QTest::newRow("past 999") << 1000ull << "v.avi.1000";
    QTest::newRow("far") << 123456ull << "v.avi.123456";
}

void TstChecksumFile::chunkNames()
{
    QFETCH(qulonglong, index);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(chunk_name("v.avi", index)), name);
    QVERIFY(ends_with_001(chunk_name("/a b/v.avi", 1)));
    QCOMPARE(strip_001(chunk_name("/a b/v.avi", 1)), std::string("/a b/v.avi"));
    // A name without the ending comes back unchanged, so strip_001() may be called on any path.
    QCOMPARE(strip_001("/d/v.avi"), std::string("/d/v.avi"));
    // The suffix needs a base before it: .001 alone, with or without a folder, is an ordinary file
    // name and no first chunk.
    QVERIFY(!ends_with_001("/d/.001"));
    QVERIFY(!ends_with_001(".001"));
    QVERIFY(!ends_with_001("/d/v.001.avi"));
}

void TstChecksumFile::chunkNamesOfASet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chunk"); // a name chunk_name() gives for the base "v.avi"
    QTest::newRow(".001") << "v.avi.001" << true;
    QTest::newRow(".999") << "v.avi.999" << true;
    QTest::newRow(".1000") << "v.avi.1000" << true;
    QTest::newRow(".000") << "v.avi.000" << false;
    // Number 4 is written .004, so .0004 is a name that chunk_name() never gives. Taking it would
    // let two names stand for one chunk.
    QTest::newRow("four digits with a zero first") << "v.avi.0004" << false;
    QTest::newRow("two digits") << "v.avi.01" << false;
    QTest::newRow("letters") << "v.avi.00a" << false;
    QTest::newRow("another base") << "w.avi.001" << false;
    QTest::newRow("base alone") << "v.avi" << false;
    QTest::newRow("checksum file") << "v.avi.checksum" << false;
}

void TstChecksumFile::chunkNamesOfASet()
{
    QFETCH(QString, name);
    QFETCH(bool, chunk);
    QCOMPARE(is_chunk_name(name.toStdString(), "v.avi"), chunk);
    if (chunk) {
        // Skips the six characters of "v.avi." to leave the number, so v.avi.1000 gives 1000.
        // Building the name again from it shows that the two functions agree in both directions.
        const uint64_t index = name.mid(6).toULongLong();
        QCOMPARE(QString::fromStdString(chunk_name("v.avi", index)), name);
    }
}

void TstChecksumFile::wholeFileOfASplit_data()
{
    QTest::addColumn<std::vector<ChecksumEntry>>("listed");
    QTest::addColumn<QString>("checksumFile");
    QTest::addColumn<int>("whole"); // the whole file's entry; -1: not a split's set
    QTest::addColumn<QString>("refused"); // the message refusing the list as a set (kExitChecksumFile)
    // The second argument is the size. Two chunks of 2 make a whole file of 4 in the rows below.
    const auto chunk1 = entry("v.001", 2), chunk2 = entry("v.002", 2);
    QTest::newRow("a split's set") << std::vector{entry("orig.bin", 4), chunk1, chunk2} << "d/v.checksum" << 0
                                   << QString();
    // The whole file is known by not being a chunk name, not by its place in the list, so the
    // result here is index 2.
    QTest::newRow("whole file last") << std::vector{chunk1, chunk2, entry("../in/orig", 4)} << "v.checksum"
                                     << 2 << QString();
    // Names are compared in normal form, so ./v.001 counts as v.001.
    QTest::newRow("chunks written ./v.001") << std::vector{entry("o", 4), entry("./v.001", 4)} << "v.checksum"
                                            << 0 << QString();
    // Which chunks are left out is told by the files on disk (console/checksum/verify.cpp).
    QTest::newRow("a chunk number left out") << std::vector{entry("o", 4), chunk1, entry("v.003", 2)}
                                             << "v.checksum" << 0 << QString();
    // The sizes add up (2 and 2), so the list alone gives no reason to refuse it although .001 is
    // absent.
    QTest::newRow("chunks from .002") << std::vector{entry("o", 2), chunk2} << "v.checksum" << 0 << QString();
    QTest::newRow("no chunk") << std::vector{entry("orig.bin", 4)} << "v.checksum" << -1 << QString();
    // w.001 is no chunk of v, so nothing ties this list to a set: it is an ordinary checksum file,
    // neither used as a split's nor refused.
    QTest::newRow("chunks of another base") << std::vector{entry("o", 4), entry("w.001", 4)} << "v.checksum"
                                            << -1 << QString();
    // The base comes from a name ending in .checksum. Without that ending there is no set, even
    // with v.001 listed.
    QTest::newRow("not named .checksum") << std::vector{entry("o", 4), chunk1} << "v.check" << -1 << QString();
    // A list that names chunks of the set yet cannot be one is refused, as the join refuses it.
    QTest::newRow("chunks only") << std::vector{chunk1, chunk2} << "v.checksum" << -1
                                 << "v.checksum: lists the chunks but not the whole file";
    QTest::newRow("two files besides the chunks")
        << std::vector{entry("a", 2), entry("b", 2), chunk1} << "v.checksum" << -1
        << "v.checksum: lists a, b, which are not chunks of v; only one whole file belongs to a set";
    // The chunks give 2 + 2 = 4, but the whole file is listed with 5.
    QTest::newRow("sizes do not add up") << std::vector{entry("orig.bin", 5), chunk1, chunk2} << "v.checksum"
                                         << -1 << "v.checksum: the chunk sizes do not add up to the file size";
    // The sizes do add up here (2 + 2 = 4), so only the repeated name, seen once ./ is dropped,
    // can cause the refusal.
    QTest::newRow("a chunk listed twice") << std::vector{entry("o", 4), chunk1, entry("./v.001", 2)}
                                          << "v.checksum" << -1 << "v.checksum: v.001 is listed twice";
}

void TstChecksumFile::wholeFileOfASplit()
{
    QFETCH(std::vector<ChecksumEntry>, listed);
    QFETCH(QString, checksumFile);
    QFETCH(int, whole);
    QFETCH(QString, refused);
    // Stays empty both when the list is no set and when it is refused, so -1 stands for either;
    // the message and code tell them apart.
    std::optional<ListedSet> found;
    const auto [code, message] = error_of([&] { found = listed_set(listed, checksumFile.toStdString()); });
    QCOMPARE(message, refused);
    QCOMPARE(code, refused.isEmpty() ? 0 : int(kExitChecksumFile));
    QCOMPARE(found ? int(found->whole) : -1, whole);
    if (found) {
        // No entry may be lost or counted twice: three listed entries with one whole file must
        // leave two chunks.
        QCOMPARE(found->chunks.size() + 1, listed.size());
        // The chunks are held as indexes into the list, so they are looked up there and put in
        // normal form before the name test.
        for (size_t k = 0; k < found->chunks.size(); ++k)
            QVERIFY(is_chunk_name(normal_name(listed[found->chunks[k]].name), "v"));
    }
}

void TstChecksumFile::checksumFileRoundTrip_data()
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

void TstChecksumFile::checksumFileRoundTrip()
{
    QFETCH(QString, name);
    // The size is past 4,294,967,295, so a 32-bit field would cut it, and 0a1b2c3d has a leading
    // zero that must be written to keep eight digits. The second entry tries a size of 0 and shows
    // that one name's escapes do not spill into the next lines.
    const std::vector<ChecksumEntry> entries{{name.toStdString(), {5000000000ull, 0x0a1b2c3d, 0xf04fc729}},
                                             {"v.001", {0, 1, 0}}};
    const std::string text = format_checksum_entries(entries);
    const ParsedChecksums parsed = parse_checksum_text(text);
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    QVERIFY(parsed.entries == entries);
    // Written by Windows tools: CR LF line ends and upper-case hex are read alike.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Relies on the hex being written in lower case with its leading zero. If it were not, find()
    // would return npos and replace() would throw, so the upper-case case cannot be passed over
    // silently.
    crlf.replace(crlf.find("0a1b2c3d"), 8, "0A1B2C3D");
    if (name.indexOf('\n') < 0 && name.indexOf('\r') < 0)
        QVERIFY(parse_checksum_text(crlf).entries == entries);
    // Lines as printed (names escaped as shown, no control byte) read back alike, and so does a
    // file that an editor saved with a byte-order mark.
    const std::string shown = format_checksum_entries(entries, NameEscapes::Display);
    // The cast matters for names such as Fähre: where char is signed, the bytes of a UTF-8 letter
    // are negative and would count as below 0x20.
    for (char c : shown)
        QVERIFY(c == '\n' || uint8_t(c) >= 0x20);
    QVERIFY(parse_checksum_text(shown).entries == entries);
    QVERIFY(parse_checksum_text("\xef\xbb\xbf" + text).entries == entries);
}

void TstChecksumFile::checksumFileErrors_data()
{
    QTest::addColumn<QString>("text");
    // SIZE and ADLER32 are there without FLETCHER32. A list holding SHA256 alone is accepted, as
    // otherFormsReadAlike() shows.
    QTest::newRow("missing fact") << "SIZE (a) = 1\nADLER32 (a) = 00000001\n";
    // Eight characters long, so the length is right and the final g is the fault.
    QTest::newRow("bad hex") << "SIZE (a) = 1\nADLER32 (a) = 0000000g\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("short hex") << "SIZE (a) = 1\nADLER32 (a) = 1\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("bad size") << "SIZE (a) = -1\nADLER32 (a) = 00000001\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("unknown tag") << "MD5 (a) = 00000001\n";
    QTest::newRow("not tagged") << "00000001  a\n";
    QTest::newRow("twice") << "SIZE (a) = 1\nSIZE (a) = 2\n";
    // The NUL is added as a QChar because inside the literal it would end the text there.
    QTest::newRow("NUL in a name") << QString("SIZE (a") + QChar(0) + "b) = 1\n";
    // One byte past 4096, which is PATH_MAX on Linux.
    QTest::newRow("name past PATH_MAX") << "SIZE (" + QString(4097, 'n') + ") = 1\n";
    // The backslash at the start of the line marks its name as escaped; only then is \q read as an
    // escape, and it is not a known one.
    QTest::newRow("unknown escape") << "\\SIZE (a\\qb) = 1\n";
    // A hex escape takes two digits, but after the 4 comes the closing bracket.
    QTest::newRow("cut hex escape") << "\\SIZE (a\\x4) = 1\n";
    // The mark is accepted as the very first bytes of the text. Here a comment line comes before
    // it, so it is part of an unknown tag.
    QTest::newRow("byte-order mark past the start") << "# x\n\xef\xbb\xbfSIZE (a) = 1\n";
}

void TstChecksumFile::checksumFileErrors()
{
    QFETCH(QString, text);
    const ParsedChecksums parsed = parse_checksum_text(text.toStdString());
    QVERIFY(!parsed.error.empty());
    // A refused list gives no entries at all, so a caller cannot go on with those read before the
    // bad line.
    QVERIFY(parsed.entries.empty());
}

void TstChecksumFile::checksumFileRefusedAtItsFirstLongLine()
{
    // One line four times longer than any name can take: refused with its first bytes, never quoted.
    QTemporaryDir dir;
    // The name is never closed and no line end follows, so the refusal has to come from the length
    // alone, not from parsing a complete line.
    write_file(dir.filePath("huge.checksum"), "SIZE (" + QByteArray(4 * kMaxChecksumLine, 'x'));
    const auto [code, message] = error_of([&] { read_checksum_file(path_of(dir, "huge.checksum")); });
    QCOMPARE(code, int(kExitChecksumFile));
    QVERIFY2(message.contains("a line is longer than"), qPrintable(message));
    QVERIFY(message.size() < 200);
}

namespace {

// `text` as UTF-16 of either order, with its byte-order mark.
std::string utf16(const std::string &text, bool littleEndian)
{
    // Decodes the UTF-8 first, so that é becomes the one unit 00E9 and not two units made from its
    // two bytes.
    const QString s = QString::fromStdString(text);
    std::string out = littleEndian ? "\xff\xfe" : "\xfe\xff";
    for (const QChar c : s) {
        const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
        // The braces build the string from two characters, which keeps a zero byte: S becomes 53
        // 00 in little-endian order and 00 53 in big-endian. A C string would end at the zero.
        out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

} // namespace

void TstChecksumFile::otherFormsReadAlike_data()
{
    // What other tools and editors make of the same list: the same entries, or one line saying
    // why not. Every form is also read a byte at a time, as the loader may cut the text anywhere.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // "" when it reads as the plain tagged lines
    // 64 hex digits are the length of a SHA-256 digest.
    const std::string sha = std::string(64, 'a');
    // The é shows whether the text was really decoded, since a reader that only dropped zero bytes
    // would still get plain ASCII right.
    const std::string plain = "SHA256 (f\u00e9 x) = " + sha + "\nSHA256 (g) = " + sha + "\n";
    auto bytes = [](const std::string &s) { return QByteArray::fromStdString(s); };
    QTest::newRow("as written") << bytes(plain) << QString();
    QTest::newRow("UTF-16, little-endian, with its mark") << bytes(utf16(plain, true)) << QString();
    QTest::newRow("UTF-16, big-endian, with its mark") << bytes(utf16(plain, false)) << QString();
    std::string crlf = plain;
    // Inserting the CR moves the line feed to at + 1, so the search goes on at at + 2. A step of
    // one would find the same line feed again without end.
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    QTest::newRow("UTF-16 with CR LF, as PowerShell 5 saves it") << bytes(utf16(crlf, true)) << QString();
    // Drops the two bytes of the mark and leaves the rest as it was.
    QTest::newRow("UTF-16 without its mark") << bytes(utf16(plain, true).substr(2))
                                             << "line 1: the file looks like UTF-16 text without a byte-order mark; "
                                                "save it as UTF-8, or as UTF-16 with one";
    // These lines have no blank before the bracket or the equals sign, and SHA2-256 has to end up
    // as the same fact as SHA256 for the entries to compare equal.
    QTest::newRow("OpenSSL 3's dgst") << bytes("SHA2-256(f\u00e9 x)= " + sha + "\nSHA2-256(g)= " + sha + "\n") << QString();
    QTest::newRow("OpenSSL 1.1's dgst") << bytes("SHA256(f\u00e9 x)= " + sha + "\nSHA256(g)= " + sha + "\n") << QString();
    QTest::newRow("indented comments") << bytes("  # made by hand\n" + plain + "\t# the end\n") << QString();
}

void TstChecksumFile::otherFormsReadAlike()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const std::string t = text.toStdString();
    const ParsedChecksums plain = parse_checksum_text(std::string("SHA256 (f\u00e9 x) = ") + std::string(64, 'a') +
                                                      "\nSHA256 (g) = " + std::string(64, 'a') + "\n");
    // Guards the comparison below: if the reference list itself failed to parse, two empty lists
    // would count as equal.
    QCOMPARE(plain.entries.size(), size_t(2));
    const ParsedChecksums whole = parse_checksum_text(t);
    ChecksumParser pieces;
    // Cuts the text inside the mark, a UTF-16 unit, the two bytes of é and a CR LF pair, so the
    // parser must carry what is unfinished from one call to the next. finish() comes after the
    // last piece, when no more bytes can complete a line.
    for (const char c : t)
        pieces.add_text(&c, 1);
    const ParsedChecksums byBytes = pieces.finish();
    // Both ways of reading must also give the same error text, line number included.
    for (const ParsedChecksums &parsed : {whole, byBytes}) {
        QCOMPARE(QString::fromStdString(parsed.error), error);
        if (error.isEmpty())
            QVERIFY(parsed.entries == plain.entries);
    }
}

QTEST_GUILESS_MAIN(TstChecksumFile)
#include "tst_checksum_file.moc"
