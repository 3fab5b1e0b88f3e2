// Command-line words, chunk names and the checksum file format of the console tools.
#include "console/common/args.h"
#include "console/common/checksum_file.h"
#include "console/common/paths.h"

#include <QtTest>

using namespace quarnel;

namespace {

std::vector<std::string> words(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &w : list)
        out.push_back(w.toStdString());
    return out;
}

} // namespace

class TstConsoleLogic : public QObject {
    Q_OBJECT
private slots:
    void chunkSize_data();
    void chunkSize();
    void pieceoutWords_data();
    void pieceoutWords();
    void twinscanAndSumtallyWords_data();
    void twinscanAndSumtallyWords();
    void chunkNames_data();
    void chunkNames();
    void relativeNames_data();
    void relativeNames();
    void checksumFileRoundTrip_data();
    void checksumFileRoundTrip();
    void checksumFileErrors_data();
    void checksumFileErrors();
};

void TstConsoleLogic::chunkSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qulonglong>("bytes"); // 0: refused
    QTest::newRow("bytes") << "700" << "B" << 700ull;
    QTest::newRow("KiB") << "3" << "K" << 3072ull;
    QTest::newRow("MiB") << "700" << "M" << 734003200ull;
    QTest::newRow("leading zeros") << "007" << "B" << 7ull;
    QTest::newRow("largest in bytes") << "9223372036854775807" << "B" << 9223372036854775807ull;
    QTest::newRow("largest in MiB") << "8796093022207" << "M" << 8796093022207ull * 1048576;
    QTest::newRow("zero") << "0" << "M" << 0ull;
    QTest::newRow("empty") << "" << "M" << 0ull;
    QTest::newRow("letters") << "abc" << "M" << 0ull;
    QTest::newRow("blank inside") << "2 5" << "M" << 0ull;
    QTest::newRow("sign") << "+5" << "M" << 0ull;
    QTest::newRow("negative") << "-5" << "M" << 0ull;
    QTest::newRow("fraction") << "1.5" << "M" << 0ull;
    QTest::newRow("overflows 64 bits") << "99999999999999999999" << "B" << 0ull;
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
    if (bytes == 0) {
        QVERIFY(std::holds_alternative<std::string>(r));
        QVERIFY(!std::get<std::string>(r).empty());
    } else {
        QVERIFY(std::holds_alternative<uint64_t>(r));
        QCOMPARE(std::get<uint64_t>(r), uint64_t(bytes));
    }
}

void TstConsoleLogic::pieceoutWords_data()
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
    QTest::newRow("empty size leaves four words") << QStringList{"/d/v.avi", "M", "Y", "/d/v.avi"}
                                                  << "error";
    QTest::newRow("flag lower case") << QStringList{"/d/v.avi", "7", "M", "y", "/d/v.avi"} << "error";
    QTest::newRow("flag empty") << QStringList{"/d/v.avi", "7", "M", "", "/d/v.avi"} << "error";
    QTest::newRow("unit G") << QStringList{"/d/v.avi", "7", "G", "N", "/d/v.avi"} << "error";
    QTest::newRow("empty output") << QStringList{"/d/v.avi", "7", "M", "N", ""} << "error";
    QTest::newRow("empty join output") << QStringList{"/d/v.avi.001", ""} << "error";
    QTest::newRow("help among others") << QStringList{"--help", "x"} << "join";
}

void TstConsoleLogic::pieceoutWords()
{
    QFETCH(QStringList, args);
    QFETCH(QString, shape);
    const auto r = parse_pieceout(words(args));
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
        QCOMPARE(s.input, std::string("/d/v.avi"));
        QCOMPARE(s.output, std::string("/d/v.avi"));
    }
}

void TstConsoleLogic::twinscanAndSumtallyWords_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::newRow("compare") << "twinscan" << QStringList{"a b", "c\"d", "Y", "N"} << true;
    QTest::newRow("compare three words") << "twinscan" << QStringList{"a", "b", "Y"} << false;
    QTest::newRow("compare mode X") << "twinscan" << QStringList{"a", "b", "X", "N"} << false;
    QTest::newRow("compare save empty") << "twinscan" << QStringList{"a", "b", "Y", ""} << false;
    QTest::newRow("compare empty second") << "twinscan" << QStringList{"a", "", "Y", "N"} << false;
    QTest::newRow("checksum N") << "sumtally" << QStringList{"a", "N"} << true;
    QTest::newRow("checksum Y with output") << "sumtally" << QStringList{"a", "Y", "o"} << true;
    QTest::newRow("checksum Y without output") << "sumtally" << QStringList{"a", "Y"} << false;
    QTest::newRow("checksum N with output") << "sumtally" << QStringList{"a", "N", "o"} << false;
    QTest::newRow("checksum empty flag") << "sumtally" << QStringList{"a", ""} << false;
    QTest::newRow("checksum four words") << "sumtally" << QStringList{"a", "Y", "o", "p"} << false;
}

void TstConsoleLogic::twinscanAndSumtallyWords()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    if (tool == "twinscan") {
        const auto r = parse_twinscan(words(args));
        QCOMPARE(r.error.empty(), ok);
        if (ok) {
            QCOMPARE(r.options.other, args[1].toStdString());
            QVERIFY(r.options.byteToByte);
            QVERIFY(!r.options.save);
        }
    } else {
        const auto r = parse_sumtally(words(args));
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
    QTest::newRow("past 999") << 1000ull << "v.avi.1000";
    QTest::newRow("far") << 123456ull << "v.avi.123456";
}

void TstConsoleLogic::chunkNames()
{
    QFETCH(qulonglong, index);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(chunk_name("v.avi", index)), name);
    QVERIFY(ends_with_001(chunk_name("/a b/v.avi", 1)));
    QCOMPARE(strip_001(chunk_name("/a b/v.avi", 1)), std::string("/a b/v.avi"));
    QCOMPARE(strip_001("/d/v.avi"), std::string("/d/v.avi"));
    QVERIFY(!ends_with_001("/d/.001"));
    QVERIFY(!ends_with_001("/d/v.001.avi"));
}

void TstConsoleLogic::relativeNames_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same folder") << "/d/v.avi" << "/d/v.avi.checksum" << "v.avi";
    QTest::newRow("other folder") << "/d/in/v.avi" << "/d/out/x.check" << "../in/v.avi";
    QTest::newRow("sub folder") << "/d/in/v.avi" << "/d/x.check" << "in/v.avi";
}

void TstConsoleLogic::relativeNames()
{
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(relative_to_folder_of(target.toStdString(), from.toStdString())),
             expected);
}

void TstConsoleLogic::checksumFileRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "video.avi";
    QTest::newRow("blanks and quotes") << "my \"best\" (cut) = final.avi";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fähre über Øresund.mkv");
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("line break") << "two\nlines\r";
}

void TstConsoleLogic::checksumFileRoundTrip()
{
    QFETCH(QString, name);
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
    crlf.replace(crlf.find("0a1b2c3d"), 8, "0A1B2C3D");
    if (name.indexOf('\n') < 0 && name.indexOf('\r') < 0)
        QVERIFY(parse_checksum_text(crlf).entries == entries);
}

void TstConsoleLogic::checksumFileErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("missing fact") << "SIZE (a) = 1\nADLER32 (a) = 00000001\n";
    QTest::newRow("bad hex") << "SIZE (a) = 1\nADLER32 (a) = 0000000g\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("short hex") << "SIZE (a) = 1\nADLER32 (a) = 1\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("bad size") << "SIZE (a) = -1\nADLER32 (a) = 00000001\nFLETCHER32 (a) = 00000000\n";
    QTest::newRow("unknown tag") << "MD5 (a) = 00000001\n";
    QTest::newRow("not tagged") << "00000001  a\n";
    QTest::newRow("twice") << "SIZE (a) = 1\nSIZE (a) = 2\n";
}

void TstConsoleLogic::checksumFileErrors()
{
    QFETCH(QString, text);
    const ParsedChecksums parsed = parse_checksum_text(text.toStdString());
    QVERIFY(!parsed.error.empty());
    QVERIFY(parsed.entries.empty());
}

QTEST_GUILESS_MAIN(TstConsoleLogic)
#include "tst_console_logic.moc"
