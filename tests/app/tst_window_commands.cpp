// Tool panels, hover and click pictures, size presets, the input shortcut and the about line,
// through the real window.
#include "tests/app/window_fixture.h"

#include "operations/size_presets.h"
#include "skins/config_file.h"

#include <QEnterEvent>
#include <QImage>
#include <QToolButton>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

// Plays user actions on a real MainWindow, as mouse clicks, key presses and hand-made enter and
// leave events, then reads the outcome from its controls and from the messages recorded by the
// fake services. Most tests are table-driven: a _data slot lists the actions with the expected end
// state, and the slot of the same name replays one row on a new window, so no row depends on
// another. Tests of button pictures write one colour per file, which lets a single pixel tell
// which file was loaded. Dialog answers must be queued before the click that opens the dialog.
PictureButton* pictureButton(MainWindow& form, int number)
{
    // Numbers start at 1, as in the picture file names, and the list at 0. QList::value returns a
    // null pointer for a number out of range.
    return toolButtons(form).value(number - 1);
}

QString colourOf(const PictureButton* control)
{
    // One corner pixel is enough to tell the pictures written here apart. The name has the form
    // #rrggbb, so a failed comparison prints both colours readably.
    return control->picture().toImage().pixelColor(0, 0).name();
}

// A colour per picture file, so a test can tell which file a button shows.
QColor colourFor(const QString& fileName)
{
    // The three low bytes of the hash become red, green and blue: a hash ending in 0x123456 gives
    // red 0x56, green 0x34 and blue 0x12. The hash is the same throughout a run, so the colour
    // written to a file can be worked out again from its name when checking.
    const size_t h = qHash(fileName);
    return QColor(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
}

void sendEnter(QWidget* w)
{
    // The event goes straight to the widget, so the test does not depend on where the real pointer
    // is. sendEvent returns after the event is handled, which allows an event on the stack and an
    // immediate check of the picture.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &event);
}

void sendLeave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

}  // namespace

class TestWindowCommands : public QObject {
    Q_OBJECT

private slots:
    void panelSelection_data();
    void panelSelection();
    void pointerAndClickPictures_data();
    void pointerAndClickPictures();
    void builtInSkinKeepsPicturesUnderPointer();
    void sizePresets_data();
    void sizePresets();
    void inputShortcut_data();
    void inputShortcut();
    void aboutLine_data();
    void aboutLine();
};

void TestWindowCommands::panelSelection_data()
{
    QTest::addColumn<QList<int>>("clicks");  // button numbers
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("nameEnabled");
    QTest::addColumn<QString>("nameText");
    QTest::newRow("split") << QList<int>{1} << "PanelSplitFile" << true << "";
    QTest::newRow("join") << QList<int>{2} << "PanelJoinFiles" << true << "";
    QTest::newRow("checksum") << QList<int>{3} << "PanelChecksumFile" << true << "";
    QTest::newRow("compare") << QList<int>{4} << "PanelCompareFiles" << false << "* automatic naming *";
    // Leaving Compare must enable the name field again and take the automatic naming text out of
    // it.
    QTest::newRow("compare then split") << QList<int>{4, 1} << "PanelSplitFile" << true << "";
    QTest::newRow("compare twice") << QList<int>{4, 4} << "PanelCompareFiles" << false << "* automatic naming *";
    // Passes through Compare in the middle of the walk and ends on Join, so nothing of Compare may
    // linger.
    QTest::newRow("long walk") << QList<int>{2, 3, 4, 3, 1, 2} << "PanelJoinFiles" << true << "";
}

void TestWindowCommands::panelSelection()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, panel);
    QFETCH(bool, nameEnabled);
    QFETCH(QString, nameText);
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    // Two marker values that switching panels must leave alone; both are checked after the last
    // click.
    controls(form).DirectoryEdit1->setText("/out/");
    controls(form).status_label->setText("kept");
    for (int number : clicks) {
        // Typed afresh before each click, so the last click itself has to replace the text: with
        // an empty string, or on Compare with the automatic naming text. setText works on a
        // disabled field too, as in the compare twice row.
        controls(form).EditOutName->setText("typed by the user");
        QTest::mouseClick(pictureButton(form, number), Qt::LeftButton);
    }
    QWidget* shown = shownPanel(form);
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), panel);
    QCOMPARE(controls(form).EditOutName->isEnabled(), nameEnabled);
    QCOMPARE(controls(form).EditOutName->text(), nameText);
    QCOMPARE(controls(form).DirectoryEdit1->text(), QStringLiteral("/out/"));
    QCOMPARE(controls(form).status_label->text(), QStringLiteral("kept"));
    QVERIFY(fixture.services.messages.isEmpty());
}

void TestWindowCommands::pointerAndClickPictures_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("missing");   // picture files left out of the skin
    QTest::addColumn<QString>("events");        // e enter, c click, l leave
    QTest::addColumn<QString>("shows");         // the file whose picture the button ends with

    QTest::newRow("enter") << 1 << QStringList{} << "e" << "btn_1_enter.png";
    QTest::newRow("enter, click") << 3 << QStringList{} << "ec" << "btn_3_click.png";
    QTest::newRow("enter, click, leave") << 4 << QStringList{} << "ecl" << "btn_4_default.png";
    QTest::newRow("no enter picture: no hover change") << 2 << QStringList{"btn_2_enter.png"} << "e"
                                                       << "btn_2_default.png";
    // The enter event changes nothing, the click loads the click picture, and leaving still loads
    // the default one: leaving does not depend on an earlier successful hover.
    QTest::newRow("no enter picture: leave loads default") << 2 << QStringList{"btn_2_enter.png"} << "ecl"
                                                           << "btn_2_default.png";
    // Leaving finds no default picture to load, so the button keeps what it last showed, the enter
    // picture.
    QTest::newRow("no default picture: enter stays") << 4 << QStringList{"btn_4_default.png"} << "el"
                                                     << "btn_4_enter.png";
    QTest::newRow("no click picture: enter stays") << 1 << QStringList{"btn_1_click.png"} << "ec"
                                                   << "btn_1_enter.png";
    QTest::newRow("no click picture, then leave") << 1 << QStringList{"btn_1_click.png"} << "ecl"
                                                  << "btn_1_default.png";
}

void TestWindowCommands::pointerAndClickPictures()
{
    QFETCH(int, button);
    QFETCH(QStringList, missing);
    QFETCH(QString, events);
    QFETCH(QString, shows);

    // A complete skin first, so the start-up load succeeds; then remove what the row leaves out.
    QTemporaryDir skinDir;
    QFile text(skinDir.filePath("skin.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The first line is the skin's name, which the label check below expects, and the second its
    // note.
    text.write("Test skin\r\nnote\r\n");
    text.close();
    writePng(skinDir.filePath("skin.png"), Qt::black, {500, 360});
    for (int n = 1; n <= 4; ++n)
        for (const ButtonLookRow& row : kButtonLooks) {
            const QString name = buttonPictureName(n, row.look);
            writePng(skinDir.filePath(name), colourFor(name));
        }
    WindowFixture fixture({}, true, configuredSkin(skinDir.filePath("skin.txt")));
    MainWindow& form = *fixture.form;
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin: Test skin]"));
    // Removing files after start-up has an effect because hover, click and leave read their
    // picture from the skin folder when they happen.
    for (const QString& name : missing)
        QVERIFY(QFile::remove(skinDir.filePath(name)));

    PictureButton* control = pictureButton(form, button);
    for (QChar event : events) {
        if (event == 'e')
            sendEnter(control);
        else if (event == 'l')
            sendLeave(control);
        else
            QTest::mouseClick(control, Qt::LeftButton);
    }
    QCOMPARE(colourOf(control), colourFor(shows).name());
    // A missing picture is passed over silently, with neither a message nor a status text.
    QVERIFY(fixture.services.messages.isEmpty());
    QCOMPARE(controls(form).status_label->text(), QString());
}

// With the built-in skin and no picture files in the current directory, nothing changes; a file of
// the name in the current directory is picked up.
void TestWindowCommands::builtInSkinKeepsPicturesUnderPointer()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    const QImage before = controls(form).ImageButtonJoinApp->picture().toImage();
    sendEnter(controls(form).ImageButtonJoinApp);
    QTest::mouseClick(controls(form).ImageButtonJoinApp, Qt::LeftButton);
    sendLeave(controls(form).ImageButtonJoinApp);
    QCOMPARE(controls(form).ImageButtonJoinApp->picture().toImage(), before);
    // The click still switches the panel although it found no picture to load.
    QCOMPARE(shownPanel(form), controls(form).PanelJoinFiles);

    // The file has the right name but cannot be decoded as a picture, so the button must keep its
    // old one instead of going blank.
    QFile notPng(fixture.path("btn_2_enter.png"));
    QVERIFY(notPng.open(QIODevice::WriteOnly));
    notPng.write("this is not a picture");
    notPng.close();
    sendEnter(controls(form).ImageButtonJoinApp);
    QCOMPARE(controls(form).ImageButtonJoinApp->picture().toImage(), before);

    // Leaving now finds a valid default picture in the current directory and shows it, even though
    // the skin is the built-in one.
    writePng(fixture.path("btn_2_default.png"), Qt::green);
    sendLeave(controls(form).ImageButtonJoinApp);
    QCOMPARE(colourOf(controls(form).ImageButtonJoinApp), QColor(Qt::green).name());
    QVERIFY(fixture.services.messages.isEmpty());
}

void TestWindowCommands::sizePresets_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("floppy") << QList<int>{1} << "1367" << 1 << false;
    QTest::newRow("CD 650") << QList<int>{2} << "650" << 2 << false;
    QTest::newRow("floppy then CD 700") << QList<int>{1, 3} << "700" << 2 << false;
    // Choice 2 sets 650 and locks both controls; choice 0 then puts 1 in the size field, ends on
    // unit 2 and unlocks them.
    QTest::newRow("CD 650 then custom") << QList<int>{2, 0} << "1" << 2 << true;
}

void TestWindowCommands::sizePresets()
{
    QFETCH(QList<int>, choices);
    QFETCH(QString, size);
    QFETCH(int, unit);
    QFETCH(bool, enabled);
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    // No row expects 42 or unit 0, so a preset that failed to set either control would be noticed.
    controls(form).EditSize->setText("42");
    chooseRadioItem(controls(form).Radio_size_unit, 0);
    for (int choice : choices)
        chooseRadioItem(controls(form).Radio_Presets, choice);
    QCOMPARE(controls(form).EditSize->text(), size);
    QCOMPARE(controls(form).Radio_size_unit->itemIndex(), unit);
    QCOMPARE(controls(form).EditSize->isEnabled(), enabled);
    QCOMPARE(controls(form).Radio_size_unit->isEnabled(), enabled);
    // No selection, or an unknown item, is no preset.
    QVERIFY(!sizePreset(-1));
    // The rows above use choices 0 to 3, so 4 is the first number past them.
    QVERIFY(!sizePreset(4));
}

void TestWindowCommands::inputShortcut_data()
{
    QTest::addColumn<int>("panel");        // button number shown first
    QTest::addColumn<QString>("how");      // dialog, cancel or typed
    // Whether the pick clears the output folder and the output name; it also tells if the accept
    // signal is expected at all.
    QTest::addColumn<bool>("emptied");
    QTest::newRow("picked in the dialog") << 1 << "dialog" << true;
    QTest::newRow("dialog cancelled") << 1 << "cancel" << false;
    QTest::newRow("typed") << 1 << "typed" << false;
    // On Compare the name field is disabled and holds the automatic naming text. The pick clears
    // that text as well, and the field stays disabled.
    QTest::newRow("picked on the Compare panel") << 4 << "dialog" << true;
}

void TestWindowCommands::inputShortcut()
{
    QFETCH(int, panel);
    QFETCH(QString, how);
    QFETCH(bool, emptied);
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    QTest::mouseClick(pictureButton(form, panel), Qt::LeftButton);
    const bool nameEnabled = controls(form).EditOutName->isEnabled();
    controls(form).DirectoryEdit1->setText("/out/");
    // On Compare the field keeps the text the panel gave it, and nameBefore then records that
    // text.
    if (nameEnabled)
        controls(form).EditOutName->setText("name");
    const QString nameBefore = controls(form).EditOutName->text();

    // The handler runs before the field takes the picked name.
    QString inputSeenByHandler = "not called";
    connect(controls(form).FileNameEdit1, &FileNameEdit::acceptFileName, &form,
            [&](QString&) { inputSeenByHandler = controls(form).FileNameEdit1->text(); });

    // Typing changes the field without the accept signal, so the folder and the name are left as
    // they were.
    if (how == "typed") {
        QTest::keyClicks(controls(form).FileNameEdit1, "/typed/file.bin");
        QCOMPARE(controls(form).FileNameEdit1->text(), QStringLiteral("/typed/file.bin"));
    } else {
        // For the cancel row nothing is queued, and the dialog opens but returns no file.
        if (how == "dialog")
            fixture.services.fileAnswers << "/picked/file.bin";
        QTest::mouseClick(controls(form).FileNameEdit1->browseButton(), Qt::LeftButton);
        QCOMPARE(fixture.services.fileDialogs.size(), 1);
        QCOMPARE(controls(form).FileNameEdit1->text(), how == "dialog" ? QStringLiteral("/picked/file.bin") : QString());
    }
    QCOMPARE(inputSeenByHandler, emptied ? QString() : QStringLiteral("not called"));
    QCOMPARE(controls(form).DirectoryEdit1->text(), emptied ? QString() : QStringLiteral("/out/"));
    QCOMPARE(controls(form).EditOutName->text(), emptied ? QString() : nameBefore);
    QCOMPARE(controls(form).EditOutName->isEnabled(), nameEnabled);
}

void TestWindowCommands::aboutLine_data()
{
    QTest::addColumn<QByteArray>("skinText");  // empty: the built-in skin
    QTest::addColumn<QString>("about");
    // The version is project()'s, from the top-level CMakeLists.txt.
    const QString head = QStringLiteral("Quarnelbox " QUARNEL_VERSION "; ");
    QTest::newRow("built-in skin") << QByteArray() << head + "[Skin: ]";
    // The note is taken with its blanks: the space after the colon plus the two leading ones make
    // three, and the trailing one stays before the bracket. These lines end in LF alone, while the
    // skin text in the pictures test uses CR LF.
    QTest::newRow("note with blanks") << QByteArray("Name\n  spaced note \n") << head + "[Skin:   spaced note ]";
    // Without a second line the note is empty, so the about line reads the same as for the
    // built-in skin.
    QTest::newRow("one-line skin.txt") << QByteArray("Only a name") << head + "[Skin: ]";
}

void TestWindowCommands::aboutLine()
{
    QFETCH(QByteArray, skinText);
    QFETCH(QString, about);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // These files must exist before the window is built, since the skin is read at start-up. The
    // empty program file makes the folder count as the program's own; without it skins are
    // refused.
    if (!skinText.isEmpty()) {
        // A skin laid out beside the program, with no skin configured.
        QFile(nativeProfile().executableFileName).open(QIODevice::WriteOnly);
        QFile text("skin.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(skinText);
        text.close();
        // No button pictures are written, and the skin's note must reach the about line all the
        // same.
        writePng("skin.png", Qt::darkBlue, {500, 360});
    }
    // Declared outside the inner block because the recorded messages are read after the window is
    // gone.
    FakePlatformServices services;
    {
        MainWindow form(services, {});
        QTest::mouseClick(controls(form).LabelAbout, Qt::LeftButton);
    }
    // Goes back before the comparison, since a failing QCOMPARE returns from the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(services.messages, QStringList{about});
}

QTEST_MAIN(TestWindowCommands)
#include "tst_window_commands.moc"
