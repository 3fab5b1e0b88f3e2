/*
 * Checks planRequest, which turns a tool, the typed fields and the radio choices into either a
 * refusal message or the completed fields and option letters. The plan rows start from marker
 * options and a fixed time, so each result is repeatable and shows which options were left alone.
 * Further tests cover the timestamp put in front of automatic names and the numbering that links
 * tools to buttons.
 */
#include "operations/requests.h"
#include "operations/tools.h"

#include <QTest>

using namespace quarnel;

// Tool, the field and option structs and the radio choices are used as table columns, which Qt
// Test allows only for declared meta types.
Q_DECLARE_METATYPE(quarnel::Tool)
Q_DECLARE_METATYPE(quarnel::FieldTexts)
Q_DECLARE_METATYPE(quarnel::RadioChoices)
Q_DECLARE_METATYPE(quarnel::OptionValues)

class TestRequests : public QObject {
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void timestamp_data();
    void timestamp();
    void buttonNumbers();
};

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Values no request would choose, so a row shows which ones a request leaves alone.
const OptionValues previousOptions{.saveFlag = u("s"), .compareMode = u("c"),
                                   .sizeUnitLetter = u("u")};

// Passed to planRequest in place of the current time. Its one-digit month, day, hour and so on
// show the zero padding: 20060303_14.05.09_.
const QDateTime moment(QDate(2006, 3, 3), QTime(14, 5, 9));

// An empty refusal means that the request is expected to be accepted. The value order must match
// the columns of plan_data().
void row(const char* name, bool windows, Tool tool, const FieldTexts& in,
         const RadioChoices& radios, const QString& refusal, const FieldTexts& out,
         const OptionValues& options)
{
    QTest::newRow(name) << windows << tool << in << radios << refusal << out << options;
}

// Passes the input again as the expected output, together with the marker options, so a refusal
// that alters a field or an option fails the row.
void refused(const char* name, bool windows, Tool tool, const FieldTexts& in,
             const QString& message)
{
    row(name, windows, tool, in, {}, message, in, previousOptions);
}

// The three helpers build on the markers and replace only the letters that a request sets. The
// others stay s, c or u, so a request that touches a foreign option is noticed.
OptionValues withSave(const char* flag)
{
    OptionValues o = previousOptions;
    o.saveFlag = u(flag);
    return o;
}

// Split sets the unit letter and the save flag; the comparison mode must remain the marker c.
OptionValues withSplit(const char* unit, const char* flag)
{
    OptionValues o = withSave(flag);
    o.sizeUnitLetter = u(unit);
    return o;
}

OptionValues withCompare(const char* mode, const char* flag)
{
    OptionValues o = withSave(flag);
    o.compareMode = u(mode);
    return o;
}

}  // namespace

void TestRequests::plan_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<FieldTexts>("in");
    QTest::addColumn<RadioChoices>("radios");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<FieldTexts>("out");
    QTest::addColumn<OptionValues>("options");

    // Default choices. The rows below show their effect: unit M and flag Y for Split, flag N for
    // Checksum, mode Y and flag N for Compare.
    const RadioChoices startUp;
    // In the yes/no groups, index 0 gives Y and index 1 gives N.
    const RadioChoices saveYes{.saveChecksum = 0};

    // Refusals change nothing, whatever the other fields hold.
    const FieldTexts noInput{.compareWith = u("b"), .outputFolder = u("D:\\x"),
                                .outputName = u("n")};
    // The missing input is reported before any rule of the tool itself: an empty name does not end
    // in .001 either, yet Join answers with the message for missing input.
    for (auto [name, op] : {std::pair{"empty input checksum", Tool::Checksum},
                            std::pair{"empty input compare", Tool::Compare},
                            std::pair{"empty input join", Tool::Join},
                            std::pair{"empty input split", Tool::Split}})
        refused(name, true, op, noInput, inputMissingMessage());
    // The message repeats the input path as typed, so the row spells out the full text.
    refused("compare without second file", true, Tool::Compare,
            {.inputFile = u("D:\\data\\a.bin")},
            u("Please provide a file to compare with D:\\data\\a.bin"));
    refused("join of .002", true, Tool::Join, {.inputFile = u("video.avi.002")},
            u("Please provide a .001 filename."));
    // Only the last extension counts. Here it is .avi, so the .001 in front of it does not make
    // the file a first chunk.
    refused("join of .001 in the middle", true, Tool::Join,
            {.inputFile = u("video.001.avi"), .outputFolder = u("E:/out")},
            notFirstChunkMessage());
    // The .001 belongs to the folder, and the file name video has no extension at all.
    refused("join of .001 folder", true, Tool::Join, {.inputFile = u("D:\\data.001\\video")},
            notFirstChunkMessage());
    // On Windows the colon is a separator, so the file name is again just video.
    refused("join of .001 after a colon", true, Tool::Join,
            {.inputFile = u("D:\\data\\x.001:video")}, notFirstChunkMessage());
    refused("posix join of .001 folder", false, Tool::Join,
            {.inputFile = u("/data.001/video")}, notFirstChunkMessage());

    // Windows profile.
    row("split defaults", true, Tool::Split, {.inputFile = u("D:\\data\\video.avi")},
        startUp, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("D:\\data\\"),
         .outputName = u("video.avi")},
        withSplit("M", "Y"));
    // Index 0 of the unit choice gives B, and checksum index 1 gives N.
    row("split units and no checksum", true, Tool::Split,
        {.inputFile = u("D:\\data\\video.avi")}, {.splitChecksum = 1, .sizeUnit = 0}, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("D:\\data\\"),
         .outputName = u("video.avi")},
        withSplit("B", "N"));
    row("split KByte", true, Tool::Split, {.inputFile = u("a\\b")}, {.sizeUnit = 1}, {},
        {.inputFile = u("a\\b"), .outputFolder = u("a\\"), .outputName = u("b")},
        withSplit("K", "Y"));
    // With -1 no unit is chosen, so the previous letter u survives while the save flag is still
    // set to Y.
    row("split no unit selected keeps the letter", true, Tool::Split,
        {.inputFile = u("a\\b")}, {.sizeUnit = -1}, {},
        {.inputFile = u("a\\b"), .outputFolder = u("a\\"), .outputName = u("b")},
        withSplit("u", "Y"));
    // The default output name is the full input name, .001 included; the chunk ending is not
    // removed. Join sets no option.
    row("join defaults", true, Tool::Join, {.inputFile = u("D:\\data\\video.avi.001")},
        startUp, {},
        {.inputFile = u("D:\\data\\video.avi.001"), .outputFolder = u("D:\\data\\"),
         .outputName = u("video.avi.001")},
        previousOptions);
    // Without saving there is no output file, so even typed values are cleared, not just left
    // unfilled.
    row("checksum No empties typed folder and name", true, Tool::Checksum,
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("E:\\sums\\"),
         .outputName = u("mine.txt")},
        startUp, {}, {.inputFile = u("D:\\data\\video.avi")}, withSave("N"));
    // The automatic name is the timestamp, the input's file name with its extension, and .check.
    row("checksum Yes timestamp name", true, Tool::Checksum,
        {.inputFile = u("D:\\data\\video.avi")}, saveYes, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("D:\\data\\"),
         .outputName = u("20060303_14.05.09_video.avi.check")},
        withSave("Y"));
    // A typed name gets neither timestamp nor .check; only the empty folder is filled in.
    row("checksum Yes typed name unchanged", true, Tool::Checksum,
        {.inputFile = u("D:\\data\\video.avi"), .outputName = u("mine")}, saveYes, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("D:\\data\\"),
         .outputName = u("mine")},
        withSave("Y"));
    row("folder with forward slashes gets a backslash", true, Tool::Split,
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("E:/out")}, startUp, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("E:/out\\"),
         .outputName = u("video.avi")},
        withSplit("M", "Y"));
    // A forward slash already ends the folder on Windows, so nothing is added.
    row("folder ending in slash kept", true, Tool::Split,
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("E:/out/")}, startUp, {},
        {.inputFile = u("D:\\data\\video.avi"), .outputFolder = u("E:/out/"),
         .outputName = u("video.avi")},
        withSplit("M", "Y"));
    // The colon ends the folder part C: but does not count as a closing separator for a folder, so
    // a backslash is added and the result is C:\.
    row("drive-relative input", true, Tool::Checksum, {.inputFile = u("C:video.avi")},
        saveYes, {},
        {.inputFile = u("C:video.avi"), .outputFolder = u("C:\\"),
         .outputName = u("20060303_14.05.09_video.avi.check")},
        withSave("Y"));
    row("typed folder and name unchanged", true, Tool::Split,
        {.inputFile = u("X:\\v.avi"), .outputFolder = u("D:\\data\\"), .outputName = u("part")},
        startUp, {},
        {.inputFile = u("X:\\v.avi"), .outputFolder = u("D:\\data\\"), .outputName = u("part")},
        withSplit("M", "Y"));
    // Compare fills the folder from the input but clears the name, even though saving is chosen.
    // Mode index 1 gives N and save index 0 gives Y.
    row("compare empties the name and fills the folder", true, Tool::Compare,
        {.inputFile = u("D:\\data\\a.bin"), .compareWith = u("E:/b.bin"),
         .outputName = u("* automatic naming *")},
        {.byteComparison = 1, .saveComparison = 0}, {},
        {.inputFile = u("D:\\data\\a.bin"), .compareWith = u("E:/b.bin"),
         .outputFolder = u("D:\\data\\")},
        withCompare("N", "Y"));
    row("compare start-up radios", true, Tool::Compare,
        {.inputFile = u("a.bin"), .compareWith = u("b.bin")}, startUp, {},
        {.inputFile = u("a.bin"), .compareWith = u("b.bin")}, withCompare("Y", "N"));
    // An input without a folder leaves the folder empty, and no separator is added to it. A lone
    // backslash would move the output to the root of the drive.
    row("relative input keeps an empty folder", true, Tool::Join,
        {.inputFile = u("video.avi.001")}, startUp, {},
        {.inputFile = u("video.avi.001"), .outputName = u("video.avi.001")}, previousOptions);

    // POSIX profile.
    row("posix split defaults", false, Tool::Split, {.inputFile = u("/data/video.avi")},
        startUp, {},
        {.inputFile = u("/data/video.avi"), .outputFolder = u("/data/"),
         .outputName = u("video.avi")},
        withSplit("M", "Y"));
    row("posix checksum Yes", false, Tool::Checksum, {.inputFile = u("/data/video.avi")},
        saveYes, {},
        {.inputFile = u("/data/video.avi"), .outputFolder = u("/data/"),
         .outputName = u("20060303_14.05.09_video.avi.check")},
        withSave("Y"));
    // The colon does not split the name here, so the folder stays empty and the timestamp goes in
    // front of the whole input.
    row("posix colon is part of the name", false, Tool::Checksum,
        {.inputFile = u("C:video.avi")}, saveYes, {},
        {.inputFile = u("C:video.avi"), .outputName = u("20060303_14.05.09_C:video.avi.check")},
        withSave("Y"));
    // The name ends in .001, so Join accepts it, and the backslash stays in the output name.
    row("posix backslash is part of the name", false, Tool::Join,
        {.inputFile = u("dir\\name.001")}, startUp, {},
        {.inputFile = u("dir\\name.001"), .outputName = u("dir\\name.001")}, previousOptions);
    row("posix folder ending in backslash gets a slash", false, Tool::Split,
        {.inputFile = u("/data/v"), .outputFolder = u("out\\")}, startUp, {},
        {.inputFile = u("/data/v"), .outputFolder = u("out\\/"), .outputName = u("v")},
        withSplit("M", "Y"));
    // The folder is already a separator, so it stays / and is not doubled.
    row("posix root folder", false, Tool::Split, {.inputFile = u("/v.avi")}, startUp, {},
        {.inputFile = u("/v.avi"), .outputFolder = u("/"), .outputName = u("v.avi")},
        withSplit("M", "Y"));
    row("posix checksum No", false, Tool::Checksum,
        {.inputFile = u("/data/v"), .outputFolder = u("/o"), .outputName = u("n")}, startUp, {},
        {.inputFile = u("/data/v")}, withSave("N"));
}

void TestRequests::plan()
{
    QFETCH(bool, windows);
    QFETCH(Tool, tool);
    QFETCH(FieldTexts, in);
    QFETCH(RadioChoices, radios);
    QFETCH(QString, refusal);
    QFETCH(FieldTexts, out);
    QFETCH(OptionValues, options);

    // The rows pass the profile explicitly, so Windows rules are tested on other systems too.
    const RequestPlan plan = planRequest(tool, in, radios, previousOptions, moment,
                                         windows ? windowsProfile() : posixProfile());
    QCOMPARE(plan.refusal.value_or(QString()), refusal);
    // value_or makes an absent refusal and an empty message look alike; this second check tells
    // them apart.
    QCOMPARE(plan.refusal.has_value(), !refusal.isEmpty());
    // Members are compared one at a time so that a failure names the field that differs.
    QCOMPARE(plan.fields.inputFile, out.inputFile);
    QCOMPARE(plan.fields.compareWith, out.compareWith);
    QCOMPARE(plan.fields.outputFolder, out.outputFolder);
    QCOMPARE(plan.fields.outputName, out.outputName);
    QCOMPARE(plan.options.saveFlag, options.saveFlag);
    QCOMPARE(plan.options.compareMode, options.compareMode);
    QCOMPARE(plan.options.sizeUnitLetter, options.sizeUnitLetter);
}

void TestRequests::timestamp_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << moment << u("20060303_14.05.09_");
    // Midnight is written 00.00.00, on a 24-hour clock.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 1), QTime(0, 0, 0))
                              << u("20241201_00.00.00_");
    QTest::newRow("last second of the year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))
                                             << u("19991231_23.59.59_");
    // The year always takes four digits, so 999 becomes 0999 and the prefix keeps its length.
    QTest::newRow("year below 1000 padded") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5))
                                            << u("09990102_03.04.05_");
}

void TestRequests::timestamp()
{
    QFETCH(QDateTime, now);
    QTEST(timestampPrefix(now), "expected");
}

// Skins name their button pictures by these numbers, top to bottom: the four first as they always
// were, and every tool has one number of its own, from 1 without a gap.
void TestRequests::buttonNumbers()
{
    // Index 0 holds the tool of button 1, hence number - 1 below.
    const Tool firstFour[] = {Tool::Split, Tool::Join, Tool::Checksum, Tool::Compare};
    for (int number = 1; number <= 4; ++number)
        QVERIFY(toolOfButton(number) == firstFour[number - 1]);
    // The count comes from kTools, so a tool added there is covered by the loops without a change
    // here.
    const int count = int(kTools.size());
    for (int number = 1; number <= count; ++number)
        QCOMPARE(toolFace(*toolOfButton(number)).buttonNumber, number);
    // The loop above goes from number to tool and back, this one from tool to number and back.
    // Together they show that no two tools share a number and that none is skipped.
    for (Tool tool : kTools)
        QVERIFY(toolOfButton(toolFace(tool).buttonNumber) == tool);
    // The numbers just outside the range, 0 and count + 1, must yield no tool.
    QVERIFY(!toolOfButton(0));
    QVERIFY(!toolOfButton(count + 1));
}

QTEST_APPLESS_MAIN(TestRequests)
#include "tst_requests.moc"
