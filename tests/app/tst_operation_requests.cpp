// The four start buttons through the real window: checks, defaults, option values, the command
// started and the status line.
#include "tests/app/window_fixture.h"

#include "platform/console_launcher.h"
#include "tests/common/tool_names.h"

#include <QPushButton>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

// The rows name a tool as its button is named, in lower case.
Tool toolNamed(const QString& operation)
{
    // The match ignores case but needs the whole name: "split" finds the tool whose accessible
    // name is "Split", while "spl" finds none.
    for (Tool tool : kTools)
        if (operation.compare(QLatin1String(toolFace(tool).accessibleName), Qt::CaseInsensitive) == 0)
            return tool;
    // qFatal ends the whole run, so a row with a mistyped operation cannot pass unnoticed, and no
    // value has to be returned after it.
    qFatal("no tool is named %s", qPrintable(operation));
}

QPushButton* startButton(MainWindow& form, const QString& operation)
{
    return controls(form).start(toolNamed(operation));
}

// Shows the operation's panel as a user would before pressing its button.
void pressStart(MainWindow& form, const QString& operation)
{
    // The picture button and the start button belong to the same tool, so the panel on show is the
    // one whose start button is pressed next.
    PictureButton* picture = controls(form).button(toolNamed(operation));
    QTest::mouseClick(picture, Qt::LeftButton);
    QTest::mouseClick(startButton(form, operation), Qt::LeftButton);
}

// A command line as the POSIX profile composes it (tools named as in tool_names.h), as this build's
// profile composes it: its tool paths and, on Windows, every "/" turned into "\". (Composition
// itself is tested with both profiles in tst_command_composition; here the window must pass the
// native one through.)
QString native(QString posixText)
{
    const PlatformProfile& profile = nativeProfile();
    // The three replacements depend on their order. The {…} names are filled in first so that the
    // POSIX tool paths can be found, and the slashes are turned last, because a path already
    // holding "\" would no longer match the POSIX path searched for.
    posixText = withToolNames(posixText);
    for (const ConsoleToolRow& row : kConsoleTools)
        posixText.replace(consoleToolPath(row.tool, posixProfile()), consoleToolPath(row.tool, profile));
    // This reaches the file names too: under such a profile "/data/video.avi" is expected as
    // "\data\video.avi", not just the tool's path.
    if (profile.backslashesOnCommandLines)
        posixText.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return posixText;
}

// Converts word by word through the overload above. The list is taken by value, so the caller's
// list keeps its POSIX form.
QStringList native(QStringList posixWords)
{
    for (QString& word : posixWords)
        word = native(word);
    return posixWords;
}

// What the launcher reports for a tool that is not there (its folder is missing too).
#ifdef Q_OS_WIN
constexpr int kMissingToolError = 3;  // ERROR_PATH_NOT_FOUND
#else
constexpr int kMissingToolError = 2;  // ENOENT
#endif

}  // namespace

class TestOperationRequests : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two names must be changed together.
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void requestFillsDefaultsAndStartsTool_data();
    void requestFillsDefaultsAndStartsTool();
    void checksumWithoutSavingEmptiesOutputFields();
    void typedOutputIsUsedUnchanged();
    void statusLineShowsTheLaunch();
    void missingToolReachesErrorBox();
};

void TestOperationRequests::refusedRequestsChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    // Builds one row per operation, such as "join without input". The empty input must be refused
    // before any check of its own that an operation makes.
    for (const char* op : {"checksum", "compare", "join", "split"})
        QTest::addRow("%s without input", op) << op << "" << "Please provide an input filename.";
    QTest::newRow("compare without second file")
        << "compare" << "/data/a.bin" << "Please provide a file to compare with /data/a.bin";
    // The join rows pin down that the file name must end in ".001". Searching for ".001" anywhere
    // would accept "/data/video.001.avi" and "/data.001/video", and testing for a bare "001"
    // ending would accept "video.avi.0001".
    QTest::newRow("join of .002") << "join" << "/data/video.avi.002" << "Please provide a .001 filename.";
    QTest::newRow("join of .001 inside the name") << "join" << "/data/video.001.avi" << "Please provide a .001 filename.";
    QTest::newRow("join of .001 folder") << "join" << "/data.001/video" << "Please provide a .001 filename.";
    QTest::newRow("join of .0001") << "join" << "/data/video.avi.0001" << "Please provide a .001 filename.";
}

void TestOperationRequests::refusedRequestsChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, message);
    WindowFixture fixture({input});
    MainWindow& form = *fixture.form;
    // The panel is opened before the baseline below is read, so whatever this click does to the
    // fields is not mistaken for an effect of the refused request.
    QTest::mouseClick(operation == "compare" ? controls(form).ImageButtonCompareApp : controls(form).ImageButtonSplitApp,
                      Qt::LeftButton);
    const QString outName = controls(form).EditOutName->text();
    const OptionValues optionsBefore = form.state().options;

    // The start button is pressed directly and not through pressStart, whose extra click on a
    // picture would come after the baseline was taken.
    QTest::mouseClick(startButton(form, operation), Qt::LeftButton);

    // Comparing with a one-element list also checks the count: a second message after the first
    // would fail the row.
    QCOMPARE(fixture.services.messages, QStringList{message});
    QVERIFY(fixture.services.launches.isEmpty());
    // The folder has to stay empty even for input such as "/data/video.avi.002", from which
    // "/data/" could be derived: defaults are filled in for accepted requests only.
    QCOMPARE(controls(form).DirectoryEdit1->text(), QString());
    QCOMPARE(controls(form).EditOutName->text(), outName);
    QCOMPARE(controls(form).status_label->text(), QString());
    QCOMPARE(form.state().options.saveFlag, optionsBefore.saveFlag);
}

void TestOperationRequests::requestFillsDefaultsAndStartsTool_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("compareWith");
    QTest::addColumn<int>("saveItem");     // the panel's save group: 0 Yes, 1 No
    QTest::addColumn<QString>("folder");   // expected fields afterwards
    QTest::addColumn<QString>("name");
    // The command as separate words, tool first and without quotes, in POSIX form; the test passes
    // them through native() before comparing.
    QTest::addColumn<QStringList>("words");

    // The default name is a time stamp, "_", the input's file name and ".check". The stamp is
    // written out here, so the row depends on the fixture's window seeing 2006-03-03 14:05:09 as
    // the current time.
    QTest::newRow("checksum, saving")
        << "checksum" << "/data/video.avi" << "" << 0 << "/data/" << "20060303_14.05.09_video.avi.check"
        << QStringList{"console/{checksum}", "/data/video.avi", "Y", "/data/20060303_14.05.09_video.avi.check"};
    // Item 1 gives "N", and the command then ends there: no output word follows, and both fields
    // end up empty.
    QTest::newRow("checksum, not saving")
        << "checksum" << "/data/video.avi" << "" << 1 << "" << ""
        << QStringList{"console/{checksum}", "/data/video.avi", "N"};
    // The last word follows the save group, "N" for item 1 here and "Y" for item 0 in the next
    // row, while the word before it is "Y" in both. The folder is filled in but the name stays
    // empty. "a b.bin" has to remain one word despite its space.
    QTest::newRow("compare")
        << "compare" << "/data/a.bin" << "/backup/a b.bin" << 1 << "/data/" << ""
        << QStringList{"console/{compare}", "/data/a.bin", "/backup/a b.bin", "Y", "N"};
    QTest::newRow("compare, saving")
        << "compare" << "/data/a.bin" << "/backup/a.bin" << 0 << "/data/" << ""
        << QStringList{"console/{compare}", "/data/a.bin", "/backup/a.bin", "Y", "Y"};
    // The default output name is the input's own, ".001" included. The save item has no effect on
    // this command, which carries no Y or N.
    QTest::newRow("join")
        << "join" << "/data/video.avi.001" << "" << 0 << "/data/" << "video.avi.001"
        << QStringList{"console/{split_join}", "/data/video.avi.001", "/data/video.avi.001"};
    // "1" and "M" are the size and unit used when no preset is chosen; the save item decides the
    // letter after them.
    QTest::newRow("split, with checksum")
        << "split" << "/data/video.avi" << "" << 0 << "/data/" << "video.avi"
        << QStringList{"console/{split_join}", "/data/video.avi", "1", "M", "Y", "/data/video.avi"};
    QTest::newRow("split, without checksum")
        << "split" << "/data/video.avi" << "" << 1 << "/data/" << "video.avi"
        << QStringList{"console/{split_join}", "/data/video.avi", "1", "M", "N", "/data/video.avi"};
    // Without a folder in the input the folder field stays empty, and the output word is the plain
    // name with no separator put before it.
    QTest::newRow("split of a bare name stays beside it")
        << "split" << "video.avi" << "" << 0 << "" << "video.avi"
        << QStringList{"console/{split_join}", "video.avi", "1", "M", "Y", "video.avi"};
    // Spaces, quotes, a leading dash and a non-ASCII letter must come through unescaped in both
    // the input word and the name derived from it.
    QTest::newRow("file name with odd characters")
        << "checksum" << "/data/-x \"q\" é.bin" << "" << 0 << "/data/" << "20060303_14.05.09_-x \"q\" é.bin.check"
        << QStringList{"console/{checksum}", "/data/-x \"q\" é.bin", "Y", "/data/20060303_14.05.09_-x \"q\" é.bin.check"};
}

void TestOperationRequests::requestFillsDefaultsAndStartsTool()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, compareWith);
    QFETCH(int, saveItem);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    WindowFixture fixture({input});
    MainWindow& form = *fixture.form;
    controls(form).FileNameEdit2->setText(compareWith);
    // Each save group belongs to one panel, so the item is set in the group of the operation under
    // test. Join falls through to split's group, which does not affect its words.
    chooseRadioItem(operation == "checksum"  ? controls(form).Radio_save_checksum
                    : operation == "compare" ? controls(form).Radio_save_comp
                                             : controls(form).Radio_split_checksum,
                    saveItem);

    pressStart(form, operation);

    QVERIFY(fixture.services.messages.isEmpty());
    QCOMPARE(controls(form).DirectoryEdit1->text(), folder);
    QCOMPARE(controls(form).EditOutName->text(), name);
    // A failed QCOMPARE leaves the function, so first() on the next line is not reached with an
    // empty list.
    QCOMPARE(fixture.services.launches.size(), 1);
    QCOMPARE(fixture.services.launches.first().words, native(words));
    QCOMPARE(controls(form).status_label->text(), QString());
}

// "No" under "save checksum" empties what the user typed as well: the tool writes nothing.
void TestOperationRequests::checksumWithoutSavingEmptiesOutputFields()
{
    WindowFixture fixture({"/data/video.avi"});
    MainWindow& form = *fixture.form;
    QTest::mouseClick(controls(form).ImageButtonChecksumApp, Qt::LeftButton);
    // Typed after the panel is opened, so the values are in the fields at the moment the start
    // button is pressed.
    controls(form).DirectoryEdit1->setText("/out/");
    controls(form).EditOutName->setText("mine.txt");
    QTest::mouseClick(controls(form).ButtonChecksumF, Qt::LeftButton);
    QCOMPARE(controls(form).DirectoryEdit1->text(), QString());
    QCOMPARE(controls(form).EditOutName->text(), QString());
    // No radio item is chosen in this test, so the expected "N" rests on "No" being the panel's
    // initial choice. In the text form the file name is quoted and the letter is not.
    QCOMPARE(fixture.services.launches.first().text, native("console/{checksum} \"/data/video.avi\" N"));
}

void TestOperationRequests::typedOutputIsUsedUnchanged()
{
    WindowFixture fixture({"/data/video.avi"});
    MainWindow& form = *fixture.form;
    controls(form).DirectoryEdit1->setText("/out");
    controls(form).EditOutName->setText("part");
    chooseRadioItem(controls(form).Radio_Presets, 1);  // 1367 KByte
    QTest::mouseClick(controls(form).ButtonSplitF, Qt::LeftButton);
    // The typed "/out" is kept and gains just the profile's separator, "/out/" under POSIX. This
    // is what lets folder and name be joined directly into "/out/part" below.
    QCOMPARE(controls(form).DirectoryEdit1->text(), QStringLiteral("/out") + nativeProfile().appendedSeparator);
    QCOMPARE(controls(form).EditOutName->text(), QStringLiteral("part"));
    QCOMPARE(fixture.services.launches.first().text,
             native("console/{split_join} \"/data/video.avi\" 1367 K Y \"/out/part\""));
    // The preset has to reach the stored options as well as the command: K replaces the M seen in
    // the split rows above.
    QCOMPARE(form.state().options.sizeUnitLetter, QStringLiteral("K"));
}

void TestOperationRequests::statusLineShowsTheLaunch()
{
    WindowFixture fixture({"/data/video.avi"});
    QString statusDuringLaunch;
    // The label is read inside the launcher because the text is gone once the click returns.
    // Returning 0 reports success, which is what clears the line.
    fixture.services.launcher = [&](const CommandLine&) {
        statusDuringLaunch = controls(*fixture.form).status_label->text();
        return 0;
    };
    QTest::mouseClick(controls(*fixture.form).ButtonSplitF, Qt::LeftButton);
    QCOMPARE(statusDuringLaunch, QStringLiteral(" Starting..."));
    QCOMPARE(controls(*fixture.form).status_label->text(), QString());
}

// The real launcher, with no console folder in the program folder: the error box names the command and the error,
// the status line keeps " Starting..." and the defaults stay in the fields.
void TestOperationRequests::missingToolReachesErrorBox()
{
    WindowFixture fixture({"/data/video.avi"});
    const QString programFolder = fixture.dir_.path();  // holds no console/
    // Passes the real launcher's error number back to the window; a value other than 0 brings up
    // the error box.
    fixture.services.launcher = [&](const CommandLine& command) {
        return startInOwnConsole(command, programFolder).error;
    };
    QTest::mouseClick(controls(*fixture.form).ButtonSplitF, Qt::LeftButton);

    QCOMPARE(fixture.services.errorBoxes.size(), 1);
    // The box holds the full command line, then " : " and the number, so on Linux the first line
    // ends in " : 2.".
    QCOMPARE(fixture.services.errorBoxes.first().text,
             "Failed to execute " + native("console/{split_join} \"/data/video.avi\" 1 M Y \"/data/video.avi\"")
                 + " : " + QString::number(kMissingToolError)
                 + ".\n\nPress Ok to ignore.\nPress Cancel to stop the program.");
    QCOMPARE(controls(*fixture.form).status_label->text(), QStringLiteral(" Starting..."));
    QCOMPARE(controls(*fixture.form).DirectoryEdit1->text(), QStringLiteral("/data/"));
    QCOMPARE(controls(*fixture.form).EditOutName->text(), QStringLiteral("video.avi"));
}

QTEST_MAIN(TestOperationRequests)
#include "tst_operation_requests.moc"
