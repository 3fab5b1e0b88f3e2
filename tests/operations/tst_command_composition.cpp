/*
 * Checks how composeCommandLines turns the form's field texts and option values into command
 * lines, for the Windows and the POSIX profile alike on whichever system the test runs. Each
 * composed entry has two forms that must agree in meaning: a display text with quotes, and a list
 * of unquoted words. One test is table-driven and looks at a single entry per row, picked by the
 * tool's index. The other looks at all entries of one call, with their order, their word counts
 * and the executable name. Expected strings pass through withToolNames, so rows write a tool as a
 * placeholder such as {checksum}.
 */
#include "operations/command_composition.h"
#include "tests/common/tool_names.h"

#include <QTest>

using namespace quarnel;
using quarnel::testing::withToolNames;

// Qt Test keeps row values by meta-type, so both structs must be declared to it, outside any
// namespace, before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(quarnel::FieldTexts)
Q_DECLARE_METATYPE(quarnel::OptionValues)

class TestCommandComposition : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: line_data fills the table, then line runs once for each row.
    // Renaming one without the other breaks the pairing.
    void line_data();
    void line();
    void allEntriesEachTime_data();
    void allEntriesEachTime();
};

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Adds one row to the table of line(). The tool is stored as its index in the composed commands,
// so rows don't depend on the order of the entries.
void row(const char* name, bool windows, const FieldTexts& fields,
         const OptionValues& options, Tool tool, const char* text,
         const QStringList& words)
{
    // The values must be streamed in the order and with the exact types of the columns in
    // line_data, hence the cast of the index to int.
    QTest::newRow(name) << windows << fields << options << int(toolIndex(tool)) << withToolNames(u(text))
                        << withToolNames(words);
}

}  // namespace

void TestCommandComposition::line_data()
{
    // The names given here are the ones line() fetches by. A change of order or type must be
    // repeated in row().
    QTest::addColumn<bool>("windows");
    QTest::addColumn<FieldTexts>("fields");
    QTest::addColumn<OptionValues>("options");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // Windows: the worked examples.
    const QString video = u("D:\\data\\video.avi");
    // With the save flag Y the output path, folder plus name, follows as a quoted last argument.
    // Fields and options a row leaves out are empty.
    row("win checksum saving", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"),
         .outputName = u("20060303_14.05.09_video.avi.check")},
        {.saveFlag = u("Y")}, Tool::Checksum,
        R"(console\{checksum}.exe "D:\data\video.avi" Y "D:\data\20060303_14.05.09_video.avi.check")",
        {u("console\\{checksum}.exe"), video, u("Y"),
         u("D:\\data\\20060303_14.05.09_video.avi.check")});
    // With N the line ends at the flag: the output name x.check is given but must not appear.
    row("win checksum not saving", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("x.check")},
        {.saveFlag = u("N")}, Tool::Checksum, R"(console\{checksum}.exe "D:\data\video.avi" N)",
        {u("console\\{checksum}.exe"), video, u("N")});
    // Slashes become backslashes, so E:/backup/a.bin gives E:\backup\a.bin. The compare mode Y
    // comes before the save flag N, and the output name is not used.
    row("win compare", true,
        {.inputFile = u("D:\\data\\a.bin"), .compareWith = u("E:/backup/a.bin"),
         .outputFolder = u("D:\\data\\"), .outputName = u("ignored")},
        {.saveFlag = u("N"), .compareMode = u("Y")}, Tool::Compare,
        R"(console\{compare}.exe "D:\data\a.bin" "E:\backup\a.bin" Y N)",
        {u("console\\{compare}.exe"), u("D:\\data\\a.bin"), u("E:\\backup\\a.bin"), u("Y"),
         u("N")});
    row("win join", true,
        {.inputFile = u("D:\\data\\video.avi.001"), .outputFolder = u("E:/out\\"),
         .outputName = u("video.avi")},
        {}, Tool::Join, R"(console\{split_join}.exe "D:\data\video.avi.001" "E:\out\video.avi")",
        {u("console\\{split_join}.exe"), u("D:\\data\\video.avi.001"), u("E:\\out\\video.avi")});
    // Split passes chunk size, unit and save flag unquoted, then the output path. Unlike Checksum
    // it keeps that path when the flag is N, as the next rows but one show.
    row("win split", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("video.avi"),
         .chunkSize = u("700")},
        {.saveFlag = u("Y"), .sizeUnitLetter = u("M")}, Tool::Split,
        R"(console\{split_join}.exe "D:\data\video.avi" 700 M Y "D:\data\video.avi")",
        {u("console\\{split_join}.exe"), video, u("700"), u("M"), u("Y"), video});

    // Windows: edge cases.
    row("win split chunk size with a blank", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("video.avi"),
         .chunkSize = u("2 5")},
        {.saveFlag = u("Y"), .sizeUnitLetter = u("K")}, Tool::Split,
        R"(console\{split_join}.exe "D:\data\video.avi" 2 5 K Y "D:\data\video.avi")",
        {u("console\\{split_join}.exe"), video, u("2"), u("5"), u("K"), u("Y"), video});
    // The empty size leaves two blanks before B in the text but adds no word, so five words remain
    // instead of six.
    row("win split empty chunk size", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("video.avi")},
        {.saveFlag = u("N"), .sizeUnitLetter = u("B")}, Tool::Split,
        R"(console\{split_join}.exe "D:\data\video.avi"  B N "D:\data\video.avi")",
        {u("console\\{split_join}.exe"), video, u("B"), u("N"), video});
    // Slashes are turned in the chunk size too, not just in paths: 1/2 becomes 1\2.
    row("win split slash in chunk size", true,
        {.inputFile = video, .outputFolder = u("D:/data/"), .outputName = u("v"),
         .chunkSize = u("1/2")},
        {.saveFlag = u("N"), .sizeUnitLetter = u("M")}, Tool::Split,
        R"(console\{split_join}.exe "D:\data\video.avi" 1\2 M N "D:\data\v")",
        {u("console\\{split_join}.exe"), video, u("1\\2"), u("M"), u("N"), u("D:\\data\\v")});
    // An empty flag leaves the text ending in a blank and the list without a word for it. As it is
    // not Y, no output path follows.
    row("win checksum empty save flag", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("x.check")},
        {}, Tool::Checksum, R"(console\{checksum}.exe "D:\data\video.avi" )",
        {u("console\\{checksum}.exe"), video});
    // The flag is passed on as it stands, but the output path is added for a capital Y alone.
    row("win checksum lower-case y is not Y", true,
        {.inputFile = video, .outputFolder = u("D:\\data\\"), .outputName = u("x.check")},
        {.saveFlag = u("y")}, Tool::Checksum, R"(console\{checksum}.exe "D:\data\video.avi" y)",
        {u("console\\{checksum}.exe"), video, u("y")});
    // With everything empty, the two quoted paths survive as empty words, while the unquoted mode
    // and flag vanish and leave only their separating blanks: three words in all.
    row("win compare at start-up", true, {}, {}, Tool::Compare,
        R"(console\{compare}.exe "" ""  )", {u("console\\{compare}.exe"), u(""), u("")});
    // An empty folder adds no separator, so the output is the bare name, even where it equals the
    // input.
    row("win join with empty folder", true,
        {.inputFile = u("video.avi.001"), .outputName = u("video.avi.001")}, {}, Tool::Join,
        R"(console\{split_join}.exe "video.avi.001" "video.avi.001")",
        {u("console\\{split_join}.exe"), u("video.avi.001"), u("video.avi.001")});

    // POSIX counterparts: no normalisation, "\" and ":" are ordinary characters.
    const QString pvideo = u("/data/video.avi");
    // The tool word changes with the profile as well: a forward slash after console and no .exe.
    row("posix checksum saving", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"),
         .outputName = u("20060303_14.05.09_video.avi.check")},
        {.saveFlag = u("Y")}, Tool::Checksum,
        R"(console/{checksum} "/data/video.avi" Y "/data/20060303_14.05.09_video.avi.check")",
        {u("console/{checksum}"), pvideo, u("Y"), u("/data/20060303_14.05.09_video.avi.check")});
    row("posix checksum not saving", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"), .outputName = u("x.check")},
        {.saveFlag = u("N")}, Tool::Checksum, R"(console/{checksum} "/data/video.avi" N)",
        {u("console/{checksum}"), pvideo, u("N")});
    row("posix compare keeps backslashes", false,
        {.inputFile = u("/data/a.bin"), .compareWith = u("/backup/a\\b:c.bin")},
        {.saveFlag = u("N"), .compareMode = u("Y")}, Tool::Compare,
        R"(console/{compare} "/data/a.bin" "/backup/a\b:c.bin" Y N)",
        {u("console/{compare}"), u("/data/a.bin"), u("/backup/a\\b:c.bin"), u("Y"), u("N")});
    row("posix join", false,
        {.inputFile = u("/data/video.avi.001"), .outputFolder = u("/out/"),
         .outputName = u("video.avi")},
        {}, Tool::Join, R"(console/{split_join} "/data/video.avi.001" "/out/video.avi")",
        {u("console/{split_join}"), u("/data/video.avi.001"), u("/out/video.avi")});
    row("posix split", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"), .outputName = u("video.avi"),
         .chunkSize = u("700")},
        {.saveFlag = u("Y"), .sizeUnitLetter = u("M")}, Tool::Split,
        R"(console/{split_join} "/data/video.avi" 700 M Y "/data/video.avi")",
        {u("console/{split_join}"), pvideo, u("700"), u("M"), u("Y"), pvideo});
    // The size keeps its own blanks and tab in the text, next to the separators, while the words
    // split at any run of them into 2 and 5. The tab is why this text is not a raw string.
    row("posix split chunk size with blank and tab", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"), .outputName = u("video.avi"),
         .chunkSize = u(" 2\t 5 ")},
        {.saveFlag = u("Y"), .sizeUnitLetter = u("M")}, Tool::Split,
        "console/{split_join} \"/data/video.avi\"  2\t 5  M Y \"/data/video.avi\"",
        {u("console/{split_join}"), pvideo, u("2"), u("5"), u("M"), u("Y"), pvideo});
    row("posix split empty chunk size, slash kept", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"), .outputName = u("v")},
        {.saveFlag = u("N"), .sizeUnitLetter = u("B")}, Tool::Split,
        R"(console/{split_join} "/data/video.avi"  B N "/data/v")",
        {u("console/{split_join}"), pvideo, u("B"), u("N"), u("/data/v")});
    // Quotes inside a name are not escaped in the text, so splitting the text again would give
    // other words. The list must carry the name whole, with its double blank.
    row("posix quotes and blanks stay one word", false,
        {.inputFile = u("/data/my \"best\"  clip -n.avi")}, {.saveFlag = u("N")},
        Tool::Checksum, R"(console/{checksum} "/data/my "best"  clip -n.avi" N)",
        {u("console/{checksum}"), u("/data/my \"best\"  clip -n.avi"), u("N")});
    row("posix checksum empty save flag", false,
        {.inputFile = pvideo, .outputFolder = u("/data/"), .outputName = u("x.check")}, {},
        Tool::Checksum, R"(console/{checksum} "/data/video.avi" )",
        {u("console/{checksum}"), pvideo});
}

// Composes all entries but checks the row's one. QTEST compares with the named column and leaves
// the function on a mismatch, so wrong text hides the check of the words.
void TestCommandComposition::line()
{
    QFETCH(bool, windows);
    QFETCH(FieldTexts, fields);
    QFETCH(OptionValues, options);
    QFETCH(int, entry);

    const Composition c = composeCommandLines(fields, options,
                                              windows ? windowsProfile() : posixProfile());
    QTEST(c.commands[entry].text, "text");
    QTEST(c.commands[entry].words, "words");
}

// The tool words stand in entry order: checksum, compare, join, split. The last two are equal
// because one program does both jobs.
void TestCommandComposition::allEntriesEachTime_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("toolWords");
    QTest::newRow("windows") << true << u("Quarnelbox.exe")
                             << withToolNames(QStringList{u("console\\{checksum}.exe"), u("console\\{compare}.exe"),
                                            u("console\\{split_join}.exe"), u("console\\{split_join}.exe")});
    QTest::newRow("posix") << false << u("quarnelbox")
                           << withToolNames(QStringList{u("console/{checksum}"), u("console/{compare}"),
                                                        u("console/{split_join}"), u("console/{split_join}")});
}

// One call composes every entry, whichever request asked, and sets the executable name.
void TestCommandComposition::allEntriesEachTime()
{
    // The executable column is not fetched here, since QTEST reads it by name below.
    QFETCH(bool, windows);
    QFETCH(QStringList, toolWords);
    const FieldTexts fields{.inputFile = u("in.001"), .compareWith = u("other"),
                                   .outputFolder = u("out"), .outputName = u("name"),
                                   .chunkSize = u("5")};
    const OptionValues options{.saveFlag = u("Y"), .compareMode = u("N"),
                               .sizeUnitLetter = u("K")};
    const PlatformProfile& profile = windows ? windowsProfile() : posixProfile();

    const Composition plain = composeCommandLines(fields, options, profile);
    QTEST(plain.executableFileName, "executable");
    // Words per entry, the tool's own included. Split has six: tool, in.001, 5, K, Y, outname.
    // Checksum has four only because the save flag is Y; with N it would have three.
    const QList<int> wordCounts{4, 5, 3, 6};
    QCOMPARE(qsizetype(plain.commands.size()), toolWords.size());  // one entry a tool
    // Both size checks must come before the loop, which uses the entry number as an index into all
    // three lists.
    QCOMPARE(qsizetype(plain.commands.size()), wordCounts.size());
    for (int entry = 0; entry < int(plain.commands.size()); ++entry) {
        QCOMPARE(plain.commands[entry].words.value(0), toolWords[entry]);
        // The tool is unquoted and the input quoted, and the closing blank proves that more
        // arguments follow in every entry.
        QVERIFY(plain.commands[entry].text.startsWith(toolWords[entry] + u(" \"in.001\" ")));
        QCOMPARE(plain.commands[entry].words.size(), wordCounts[entry]);
        // The input file's word is the one a tool's window is titled with.
        QCOMPARE(plain.commands[entry].titledWord, 1);
    }
    // Folder and name are joined as they stand; only the request adds a separator.
    QCOMPARE(plain.of(Tool::Join).words.last(), u("outname"));
}

// No application object is created, so code under test here must not need one or an event loop.
QTEST_APPLESS_MAIN(TestCommandComposition)
#include "tst_command_composition.moc"
