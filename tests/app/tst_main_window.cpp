// The main window as it opens: start state, the first-argument rule, every control of the form,
// and the error box for errors that no handler deals with.
#include "tests/app/window_fixture.h"

#include "paths/file_name_bytes.h"
#include "app/error_box.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QMimeData>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cerrno>

using namespace quarnel;
using namespace quarnel::testing;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void startState_data();
    void startState();
    void controlTexts_data();
    void controlTexts();
    void layout();
    void radioGroups_data();
    void radioGroups();
    void looks();
    void keyboardOrder_data();
    void keyboardOrder();
    void radioGroupKeys();
    void enterPressesFocusedButton();
    void panelsAfterFirstShown();
    void panelNeededBeforeFirstShown();
    void screenReaderNames();
    void toolTabs();
    void focusAnnouncedWhereItLands();
    void hintsOnHover_data();
    void hintsOnHover();
    void dropOneFile_data();
    void dropOneFile();
    void dropOnOutputFolder_data();
    void dropOnOutputFolder();
    void errorBoxText_data();
    void errorBoxText();
    void escapedErrorOkGoesOn();
    void escapedErrorCancelEndsEventLoop();
};

void TestMainWindow::startState_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inputFile");
    QTest::newRow("no arguments") << QStringList{} << QString();
    QTest::newRow("a file path") << QStringList{"/data/video.avi"} << "/data/video.avi";
    QTest::newRow("only the first of several") << QStringList{"first.bin", "second.bin", "-x"} << "first.bin";
    QTest::newRow("blanks and quotes kept") << QStringList{"my \"odd\" file.bin"} << "my \"odd\" file.bin";
}

void TestMainWindow::startState()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, inputFile);
    WindowFixture fixture(arguments);
    const MainWindow& form = *fixture.form;

    QCOMPARE(form.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Quarnelbox"));
    QCOMPARE(form.size(), QSize(500, 360));
    QCOMPARE(form.pos(), QPoint(128, 32));
    QCOMPARE(controls(form).FileNameEdit1->text(), inputFile);
    QCOMPARE(controls(form).DirectoryEdit1->text(), QString());
    QCOMPARE(controls(form).EditOutName->text(), QString());
    QCOMPARE(controls(form).FileNameEdit2->text(), QString());
    QCOMPARE(shownPanel(form), controls(form).PanelSplitFile);
    QCOMPARE(controls(form).EditSize->text(), QStringLiteral("1"));
    QCOMPARE(controls(form).Radio_size_unit->itemIndex(), 2);
    QCOMPARE(controls(form).Radio_Presets->itemIndex(), 0);
    QVERIFY(controls(form).EditSize->isEnabled());
    QVERIFY(controls(form).Radio_size_unit->isEnabled());
    QVERIFY(controls(form).EditOutName->isEnabled());
    QCOMPARE(controls(form).status_label->text(), QString());
    // No program file in this directory: the skin features stay off.
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin not loadable]"));
    QCOMPARE(form.state().executableFileName, nativeProfile().executableFileName);
    QCOMPARE(form.skinDialog.title, QStringLiteral("Apri file esistenti"));
    QCOMPARE(form.skinDialog.fileName, QStringLiteral("skin.txt"));
    QVERIFY(fixture.services.messages.isEmpty());
    // The built-in pictures are in place.
    QCOMPARE(controls(form).imgBackground->picture().size(), QSize(500, 360));
    // A button a tool, top to bottom in the order of their numbers, each with its built-in picture
    // and its panel.
    const WindowControls ui = controls(form);
    QList<PictureButton*> byNumber;
    for (int number = 1; number <= int(kTools.size()); ++number)
        byNumber << ui.button(*toolOfButton(number));
    QCOMPARE(toolButtons(form), byNumber);
    for (Tool tool : kTools) {
        const ToolFace& face = toolFace(tool);
        const QImage builtIn(builtInButtonPicture(tool));
        QVERIFY2(!builtIn.isNull(), face.pictureName);
        QCOMPARE(builtIn.size(), QSize(110, 30));
        QCOMPARE(ui.button(tool)->picture().toImage(), builtIn.convertToFormat(ui.button(tool)->picture().toImage().format()));
        QVERIFY2(ui.panel(tool), face.panelName);
        QCOMPARE(ui.button(tool)->page(), ui.panel(tool));
    }
}

// The form's own texts, exactly, and which panel holds each control: a control in the wrong panel
// would show with the wrong tool.
void TestMainWindow::controlTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* parent, const QString& text = {}) {
        QTest::newRow(name) << QString(name) << QString(parent) << text;
    };
    row("imgBackground", "MainWindow");
    row("LabelInput", "MainWindow", "Input File:");
    row("LabelOutputPath", "MainWindow", "Output Path (optional):");
    row("LabelOutputName", "MainWindow", "Output Name (optional):");
    row("status_label", "MainWindow");
    row("ToolTabs", "MainWindow");  // the picture buttons' strip, a tab list to screen readers
    for (const QString& button : toolButtonNames())
        row(qPrintable(button), "ToolTabs");
    row("LabelAbout", "MainWindow", "About:");
    row("skin_label", "MainWindow", "[skin not loadable]");
    row("FileNameEdit1", "MainWindow");
    row("DirectoryEdit1", "MainWindow");
    row("EditOutName", "MainWindow");
    row("ToolPanels", "MainWindow");  // the place the tool panels share
    row("PanelCompareFiles", "ToolPanels");
    row("LabelFileToCompare", "PanelCompareFiles", "File to compare:");
    row("LabelCompareF", "PanelCompareFiles", "[ Compare files ]");
    row("Radio_byte_comp", "PanelCompareFiles", "byte to byte comparison");
    row("Radio_save_comp", "PanelCompareFiles", "save comparison");
    row("FileNameEdit2", "PanelCompareFiles");
    row("ButtonCompareF", "PanelCompareFiles", "File Compare");
    row("PanelSplitFile", "ToolPanels");
    row("LabelSplitF", "PanelSplitFile", "[ Split file ]");
    row("LabelChunkSize", "PanelSplitFile", "Chunk size:");
    row("ButtonSplitF", "PanelSplitFile", "Split");
    row("EditSize", "PanelSplitFile", "1");
    row("Radio_size_unit", "PanelSplitFile", "Size unit");
    row("Radio_split_checksum", "PanelSplitFile", "Calculate Checksum");
    row("Radio_Presets", "PanelSplitFile", "Size Presets");
    row("PanelJoinFiles", "ToolPanels");
    row("LabelJoinF", "PanelJoinFiles", "[ Join file ]");
    row("LabelJoinInstructions", "PanelJoinFiles",
        "To join file chunks simply provide the filename of the .001 file as \"Input file\", then press "
        "\"Join\" button to join all files with the same name and consecutive numbers in the same path. "
        "If a .checksum file is found it will be automatically verified.");
    row("ButtonJoinF", "PanelJoinFiles", "Join");
    row("PanelChecksumFile", "ToolPanels");
    row("LabelChecksumF", "PanelChecksumFile", "[ Checksum file ]");
    row("LabelChecksumInstructions", "PanelChecksumFile",
        "Quarnelbox calculate Adler-32 and Fletcher-32 checksums.");
    row("Radio_save_checksum", "PanelChecksumFile", "save checksum");
    row("ButtonChecksumF", "PanelChecksumFile", "File Checksum");
}

void TestMainWindow::controlTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    WindowFixture fixture;

    auto* control = fixture.form->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QVERIFY(control->isEnabled());
    if (auto* l = qobject_cast<QLabel*>(control))
        QCOMPARE(l->text(), text);
    else if (auto* c = qobject_cast<ClickLabel*>(control))
        QCOMPARE(c->text(), text);
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        QCOMPARE(e->text(), text);
    else if (auto* b = qobject_cast<QPushButton*>(control))
        QCOMPARE(b->text(), text);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        QCOMPARE(g->title(), text);
    else
        QVERIFY(text.isEmpty());
}

// What the layout promises beyond each control's own place: the tool panels share one place,
// a browse button sits directly right of its field, 23 pixels wide, and nothing lies outside the
// 500 x 360 design area.
void TestMainWindow::layout()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    form.show();  // children that follow their parent's size get it when shown
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const WindowControls ui = controls(form);  // every panel is built
    for (QFrame* panel : {ui.PanelCompareFiles, ui.PanelJoinFiles, ui.PanelChecksumFile})
        QCOMPARE(panel->geometry(), ui.PanelSplitFile->geometry());
    for (BrowseEdit* field : {static_cast<BrowseEdit*>(ui.FileNameEdit1), static_cast<BrowseEdit*>(ui.DirectoryEdit1),
                              static_cast<BrowseEdit*>(ui.FileNameEdit2)}) {
        const QRect box = field->geometry();
        QCOMPARE(field->browseButton()->geometry(), QRect(box.right() + 1, box.top(), 23, box.height()));
        QCOMPARE(field->browseButton()->parentWidget(), field->parentWidget());
    }
    const QRect design(0, 0, 500, 360);
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (!control->isWindow())
            QVERIFY2(design.contains(QRect(control->mapTo(&form, QPoint(0, 0)), control->size())),
                     qPrintable(control->objectName() + " in " + control->parentWidget()->objectName()));
    }
}

void TestMainWindow::radioGroups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::newRow("Radio_byte_comp") << "Radio_byte_comp" << QStringList{"Yes", "No"} << 0;
    QTest::newRow("Radio_save_comp") << "Radio_save_comp" << QStringList{"Yes", "No"} << 1;
    QTest::newRow("Radio_size_unit") << "Radio_size_unit" << QStringList{"Byte", "KByte", "MByte"} << 2;
    QTest::newRow("Radio_split_checksum") << "Radio_split_checksum" << QStringList{"Yes", "No"} << 0;
    QTest::newRow("Radio_Presets") << "Radio_Presets"
                                   << QStringList{"Custom", "Floppy 1,40 MB", "CD 650 MB", "CD 700 MB"} << 0;
    QTest::newRow("Radio_save_checksum") << "Radio_save_checksum" << QStringList{"Yes", "No"} << 1;
}

void TestMainWindow::radioGroups()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    WindowFixture fixture;
    auto* group = fixture.form->findChild<RadioGroup*>(name);
    QVERIFY(group);
    QCOMPARE(group->items(), items);
    QCOMPARE(group->itemIndex(), selected);
    QStringList shown;
    for (QAbstractButton* b : group->findChildren<QAbstractButton*>())
        shown << b->text();
    QCOMPARE(shown, items);
}

void TestMainWindow::looks()
{
    WindowFixture fixture;
    const MainWindow& form = *fixture.form;
    auto fill = [](const QWidget* w) { return w->palette().color(QPalette::Window).name(); };
    auto ink = [](const QWidget* w) { return w->palette().color(QPalette::WindowText).name(); };

    QVERIFY(form.autoFillBackground());
    QCOMPARE(fill(&form), QStringLiteral("#ffaa05"));
    QCOMPARE(fill(controls(form).PanelCompareFiles), QStringLiteral("#f1eec5"));
    QCOMPARE(fill(controls(form).PanelSplitFile), QStringLiteral("#ccd6e3"));
    QCOMPARE(fill(controls(form).PanelJoinFiles), QStringLiteral("#ccd6e3"));
    QCOMPARE(fill(controls(form).PanelChecksumFile), QStringLiteral("#e0e7c9"));
    const WindowControls ui = controls(form);
    for (QLabel* title : {ui.LabelCompareF, ui.LabelSplitF, ui.LabelJoinF, ui.LabelChecksumF}) {
        QVERIFY(title->autoFillBackground());
        QCOMPARE(fill(title), QStringLiteral("#fde182"));
        QVERIFY(title->font().bold());
    }
    QCOMPARE(ink(controls(form).LabelOutputPath), QStringLiteral("#ffffff"));
    QCOMPARE(ink(controls(form).LabelOutputName), QStringLiteral("#ffffff"));
    QCOMPARE(ink(controls(form).status_label), QStringLiteral("#000000"));
    QVERIFY(controls(form).LabelInput->font().bold());
    for (ClickLabel* link : {controls(form).LabelAbout, controls(form).skin_label}) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->wordWrap());
        QCOMPARE(link->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    }
    for (PictureButton* button : toolButtons(form)) {
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(controls(form).ImageButtonSplitApp->hint(), QStringLiteral("Split the input file"));
    QCOMPARE(controls(form).ImageButtonChecksumApp->hint(), QStringLiteral("Adler-32 and Fletcher-32 Checksum"));
}

namespace {

// The controls that Tab reaches from the input field until it comes back to it; a radio item
// stands for its group, by its text.
QStringList tabWalk()
{
    QStringList order;
    for (int i = 0; i < 40; ++i) {
        QWidget* focused = QApplication::focusWidget();
        auto* item = qobject_cast<QRadioButton*>(focused);
        order << (item ? item->parentWidget()->objectName() + ":" + item->text() : focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
        if (QApplication::focusWidget()->objectName() == QLatin1String("FileNameEdit1"))
            break;
    }
    return order;
}

// Tabs from the input field to `target`; false when Tab never reaches it.
bool tabTo(QWidget* target)
{
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

}  // namespace

void TestMainWindow::keyboardOrder_data()
{
    QTest::addColumn<QString>("button");  // the picture button that shows the panel; empty: start
    QTest::addColumn<int>("key");         // pressed on it
    QTest::addColumn<QStringList>("panel");
    QTest::newRow("split, at start") << QString() << 0
                                     << QStringList{"EditSize", "Radio_size_unit:MByte", "Radio_Presets:Custom",
                                                    "Radio_split_checksum:Yes", "ButtonSplitF"};
    QTest::newRow("join, with Space") << "ImageButtonJoinApp" << int(Qt::Key_Space) << QStringList{"ButtonJoinF"};
    QTest::newRow("checksum, with Enter")
        << "ImageButtonChecksumApp" << int(Qt::Key_Return)
        << QStringList{"Radio_save_checksum:No", "ButtonChecksumF"};
    // The output name is disabled on the Compare panel, so Tab passes it by.
    QTest::newRow("compare, with keypad Enter")
        << "ImageButtonCompareApp" << int(Qt::Key_Enter)
        << QStringList{"Radio_byte_comp:Yes", "Radio_save_comp:No", "FileNameEdit2", "FileNameEdit2Browse",
                       "ButtonCompareF"};
}

// The form's order for the fields and the shown panel, then the picture buttons, the skin label and
// "About:"; each radio group is entered on its selected item. A panel chosen with the keyboard is
// walked the same way.
void TestMainWindow::keyboardOrder()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QStringList, panel);
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    controls(form).FileNameEdit1->setFocus();
    if (!button.isEmpty()) {
        auto* picture = form.findChild<PictureButton*>(button);
        QVERIFY(tabTo(picture));
        QTest::keyClick(picture, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY(shownPanel(form) != controls(form).PanelSplitFile);
        controls(form).FileNameEdit1->setFocus();
    }
    const QStringList fields{"FileNameEdit1", "FileNameEdit1Browse", "DirectoryEdit1", "DirectoryEdit1Browse"};
    const QStringList outputName = button == "ImageButtonCompareApp" ? QStringList{} : QStringList{"EditOutName"};
    const QStringList rest = toolButtonNames() + QStringList{"skin_label", "LabelAbout"};
    const QStringList walked = tabWalk();
    QCOMPARE(walked, fields + outputName + panel + rest);
}

// Built for the quickest start, the window holds only the Split panel until it is on the screen;
// then the other panels follow, hidden, and it is the window built at once: the same panels, the
// same keyboard order.
void TestMainWindow::panelsAfterFirstShown()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    FakePlatformServices services;
    MainWindow form(services, {}, nullptr, MainWindow::PanelBuilding::AfterFirstShown);
    QVERIFY(controls(form).PanelSplitFile && controls(form).PanelSplitFile->isVisibleTo(&form));
    QVERIFY(!controls(form).PanelCompareFiles && !controls(form).PanelJoinFiles && !controls(form).PanelChecksumFile);
    QSignalSpy shown(&form, &MainWindow::firstShown);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(shown.wait(10000));
    QDir::setCurrent(previous);
    QVERIFY(controls(form).PanelCompareFiles && controls(form).PanelJoinFiles && controls(form).PanelChecksumFile);
    QCOMPARE(shownPanel(form), controls(form).PanelSplitFile);
    QCOMPARE(controls(form).Radio_save_checksum->itemIndex(), 1);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    controls(form).FileNameEdit1->setFocus();
    const QStringList splitPanel{"FileNameEdit1", "FileNameEdit1Browse", "DirectoryEdit1",
                                 "DirectoryEdit1Browse", "EditOutName", "EditSize", "Radio_size_unit:MByte",
                                 "Radio_Presets:Custom", "Radio_split_checksum:Yes", "ButtonSplitF"};
    QCOMPARE(tabWalk(), (splitPanel + toolButtonNames() + QStringList{"skin_label", "LabelAbout"}));
}

// A panel asked for before the window is on the screen is built then and there.
void TestMainWindow::panelNeededBeforeFirstShown()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    FakePlatformServices services;
    MainWindow form(services, {"/data/video.avi.001"}, nullptr, MainWindow::PanelBuilding::AfterFirstShown);
    QTest::mouseClick(controls(form).ImageButtonJoinApp, Qt::LeftButton);
    QCOMPARE(shownPanel(form), controls(form).PanelJoinFiles);
    QTest::mouseClick(controls(form).ButtonJoinF, Qt::LeftButton);
    QDir::setCurrent(previous);
    QCOMPARE(services.launches.size(), 1);
    const QString chunk = QDir::toNativeSeparators("/data/video.avi.001");
    QCOMPARE(services.launches.first().words.mid(1), (QStringList{chunk, chunk}));
}

// Enter on a focused button presses it, as Space does; Enter in a field presses nothing, and no
// button is the window's default one.
void TestMainWindow::enterPressesFocusedButton()
{
    WindowFixture fixture({"/data/video.avi"});
    MainWindow& form = *fixture.form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (QPushButton* button : form.findChildren<QPushButton*>())
        QVERIFY(!button->isDefault());

    controls(form).EditSize->setFocus();
    QTest::keyClick(controls(form).EditSize, Qt::Key_Return);
    QTest::keyClick(controls(form).FileNameEdit1, Qt::Key_Return);
    QVERIFY(controls(form).ButtonSplitF->isEnabled());
    controls(form).ButtonSplitF->setFocus();
    QTest::keyClick(controls(form).ButtonSplitF, Qt::Key_Return);
    QTRY_COMPARE(fixture.services.launches.size(), 1);  // the split, and nothing before it
    QCOMPARE(fixture.services.launches.first().words.value(2), QStringLiteral("1"));

    controls(form).LabelAbout->setFocus();
    QTest::keyClick(controls(form).LabelAbout, Qt::Key_Return);
    QTRY_COMPARE(fixture.services.messages.size(), 1);
    QVERIFY(fixture.services.messages.first().startsWith(QLatin1String("Quarnelbox ")));
    controls(form).skin_label->setFocus();
    QTest::keyClick(controls(form).skin_label, Qt::Key_Space);
    QTRY_COMPARE(fixture.services.messages.size(), 2);  // no program file here: the skin refusal
}

// What a screen reader finds: every control that takes the focus has a name (the fields their
// labels' text, the browse buttons what they browse for, the picture buttons their tool's name),
// and the background picture is a graphic, not a control.
void TestMainWindow::screenReaderNames()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QStringList unnamed;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&form)};
    int visited = 0;
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeFirst();
        QVERIFY(node && node->isValid());
        ++visited;
        if (node->state().focusable && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << node->object()->objectName() + " (" + node->object()->metaObject()->className() + ")";
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    QVERIFY(visited > 40);
    QCOMPARE(unnamed, QStringList());

    auto name = [](QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); };
    QCOMPARE(name(controls(form).FileNameEdit1), QStringLiteral("Input File:"));
    QCOMPARE(name(controls(form).DirectoryEdit1), QStringLiteral("Output Path (optional):"));
    QCOMPARE(name(controls(form).EditOutName), QStringLiteral("Output Name (optional):"));
    QCOMPARE(name(controls(form).EditSize), QStringLiteral("Chunk size:"));
    QCOMPARE(name(controls(form).FileNameEdit2), QStringLiteral("File to compare:"));
    QCOMPARE(name(controls(form).FileNameEdit1->browseButton()), QStringLiteral("Choose the input file"));
    QCOMPARE(name(controls(form).DirectoryEdit1->browseButton()), QStringLiteral("Choose the output folder"));
    QCOMPARE(name(controls(form).FileNameEdit2->browseButton()), QStringLiteral("Choose the file to compare with"));
    QCOMPARE(name(controls(form).ImageButtonSplitApp), QStringLiteral("Split"));
    QCOMPARE(name(controls(form).ImageButtonJoinApp), QStringLiteral("Join"));
    QCOMPARE(name(controls(form).ImageButtonChecksumApp), QStringLiteral("Checksum"));
    QCOMPARE(name(controls(form).ImageButtonCompareApp), QStringLiteral("Compare"));
    // The two labels one presses are named by what pressing does; what they read is their description.
    auto description = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
    };
    QCOMPARE(name(controls(form).LabelAbout), QStringLiteral("About Quarnelbox"));
    QCOMPARE(description(controls(form).LabelAbout), QStringLiteral("About:"));
    QCOMPARE(name(controls(form).skin_label), QStringLiteral("Choose skin"));
    QCOMPARE(description(controls(form).skin_label), QStringLiteral("[skin not loadable]"));
    controls(form).skin_label->setText(QStringLiteral("[skin: Midnight]"));
    QCOMPARE(name(controls(form).skin_label), QStringLiteral("Choose skin"));
    QCOMPARE(description(controls(form).skin_label), QStringLiteral("[skin: Midnight]"));
    QAccessibleInterface* background = QAccessible::queryAccessibleInterface(controls(form).imgBackground);
    QCOMPARE(background->role(), QAccessible::Graphic);
    QVERIFY(!background->state().focusable);
}

namespace {

// What the window tells screen readers, in order, while an instance lives.
class AccessibilityLog {
public:
    struct Entry {
        QAccessible::Event type;
        QObject* object;
        QAccessible::State changed;  // StateChanged
    };
    AccessibilityLog()
    {
        log_ = this;
        // As when a screen reader listens: only then does Qt tell of focus and selection.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            Entry entry{event->type(), event->object(), {}};
            if (event->type() == QAccessible::StateChanged)
                entry.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
            log_->entries << entry;
        });
    }
    ~AccessibilityLog() { QAccessible::installUpdateHandler(nullptr); }
    // The objects of the events of one type.
    QList<QObject*> objects(QAccessible::Event type) const
    {
        QList<QObject*> found;
        for (const Entry& entry : entries)
            if (entry.type == type)
                found << entry.object;
        return found;
    }
    QList<Entry> entries;

private:
    static inline AccessibilityLog* log_ = nullptr;
};

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

// The picture buttons are a page-tab list: one tab each, in the order on the screen, the one
// whose panel is shown selected. Pressing one, with the keyboard or a screen reader's action, moves
// the selection and says so; a tab and the start button of the same name differ in their role.
void TestMainWindow::toolTabs()
{
    WindowFixture fixture({"/data/video.avi"});
    MainWindow& form = *fixture.form;
    QVERIFY(showActive(form));
    QAccessibleInterface* list = accessible(controls(form).ToolTabs);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Tools"));
    QCOMPARE(list->childCount(), int(kTools.size()));
    const QList<PictureButton*> tabs = toolButtons(form);
    auto selected = [&tabs] {
        QStringList names;
        for (PictureButton* tab : tabs)
            if (accessible(tab)->state().selected)
                names << accessible(tab)->text(QAccessible::Name);
        return names;
    };
    for (int i = 0; i < tabs.size(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        QCOMPARE(tab->object(), tabs[i]);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QVERIFY(tab->state().selectable && tab->state().focusable);
        QCOMPARE(tab->parent()->object(), controls(form).ToolTabs);
    }
    QCOMPARE(selected(), QStringList{"Split"});
    QCOMPARE(accessible(controls(form).ButtonSplitF)->role(), QAccessible::Button);
    QCOMPARE(accessible(controls(form).ButtonSplitF)->text(QAccessible::Name), QStringLiteral("Split"));
    QVERIFY(!accessible(controls(form).ButtonSplitF)->state().selectable);
    QCOMPARE(accessible(controls(form).PanelSplitFile)->text(QAccessible::Name), QStringLiteral("Split"));
    QCOMPARE(accessible(controls(form).PanelSplitFile)->role(), QAccessible::Pane);  // a frame would be a window
    QCOMPARE(accessible(controls(form).ImageButtonSplitApp)->text(QAccessible::Description),
             QStringLiteral("Split panel shown. Split the input file into numbered chunks"));
    QCOMPARE(accessible(controls(form).ImageButtonJoinApp)->text(QAccessible::Description),
             QStringLiteral("Join numbered chunks back into one file"));

    AccessibilityLog log;
    controls(form).ImageButtonJoinApp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls(form).ImageButtonJoinApp, Qt::Key_Space);
    QCOMPARE(shownPanel(form), controls(form).PanelJoinFiles);
    QCOMPARE(selected(), QStringList{"Join"});
    QCOMPARE(log.objects(QAccessible::Selection), QList<QObject*>{controls(form).ImageButtonJoinApp});
    QList<QObject*> stateChanged;
    for (const AccessibilityLog::Entry& entry : std::as_const(log.entries))
        if (entry.type == QAccessible::StateChanged && entry.changed.selected)
            stateChanged << entry.object;
    QCOMPARE(stateChanged, (QList<QObject*>{controls(form).ImageButtonSplitApp, controls(form).ImageButtonJoinApp}));
    QCOMPARE(log.objects(QAccessible::ObjectShow).count(controls(form).PanelJoinFiles), 1);
    // What a screen reader says of the pressed tab: the panel it shows.
    QVERIFY(log.objects(QAccessible::DescriptionChanged).contains(controls(form).ImageButtonJoinApp));
    QCOMPARE(accessible(controls(form).ImageButtonJoinApp)->text(QAccessible::Description),
             QStringLiteral("Join panel shown. Join numbered chunks back into one file"));
    QCOMPARE(accessible(controls(form).ImageButtonSplitApp)->text(QAccessible::Description),
             QStringLiteral("Split the input file into numbered chunks"));

    auto* action = accessible(controls(form).ImageButtonCompareApp)->actionInterface();
    QVERIFY(action && action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(shownPanel(form), controls(form).PanelCompareFiles);
    QCOMPARE(selected(), QStringList{"Compare"});
}

// A screen reader speaks the object of the last focus event: when Tab or Shift+Tab enters a radio
// group, that is the radio that has the focus, inside its group, never the group itself.
void TestMainWindow::focusAnnouncedWhereItLands()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    QVERIFY(showActive(form));
    controls(form).FileNameEdit1->setFocus();
    AccessibilityLog log;
    auto announced = [&log] {
        const QList<QObject*> focused = log.objects(QAccessible::Focus);
        return focused.isEmpty() ? nullptr : focused.last();
    };
    auto group = [](QObject* item) { return accessible(item)->parent()->text(QAccessible::Name); };

    QVERIFY(tabTo(controls(form).EditSize));
    log.entries.clear();
    QTest::keyClick(controls(form).EditSize, Qt::Key_Tab);
    QCOMPARE(announced(), QApplication::focusWidget());
    QCOMPARE(qobject_cast<QRadioButton*>(announced())->text(), QStringLiteral("MByte"));
    QCOMPARE(group(announced()), QStringLiteral("Size unit"));
    QCOMPARE(accessible(announced())->parent()->role(), QAccessible::Grouping);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(announced(), QApplication::focusWidget());
    QCOMPARE(group(announced()), QStringLiteral("Size Presets"));
    log.entries.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(announced(), QApplication::focusWidget());
    QCOMPARE(qobject_cast<QRadioButton*>(announced())->text(), QStringLiteral("MByte"));
    QCOMPARE(group(announced()), QStringLiteral("Size unit"));

    // A whole walk, both ways: every focus event names the control that has the focus then, and
    // comes before anything else that control tells (a line edit's caret and selection).
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        controls(form).FileNameEdit1->setFocus();
        for (int i = 0; i < 20; ++i) {
            log.entries.clear();
            QTest::keyClick(QApplication::focusWidget(), key);
            QCoreApplication::processEvents();  // what a control does once it has the focus
            QWidget* focus = QApplication::focusWidget();
            QCOMPARE(log.objects(QAccessible::Focus), QList<QObject*>{focus});
            const auto first = std::find_if(log.entries.cbegin(), log.entries.cend(),
                                            [focus](const AccessibilityLog::Entry& e) { return e.object == focus; });
            QCOMPARE(first->type, QAccessible::Focus);
        }
    }
}

void TestMainWindow::hintsOnHover_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Split") << "ImageButtonSplitApp" << "Split the input file into numbered chunks";
    QTest::newRow("Join") << "ImageButtonJoinApp" << "Join numbered chunks back into one file";
    QTest::newRow("Checksum") << "ImageButtonChecksumApp" << "Adler-32 and Fletcher-32 checksums of the input file";
    QTest::newRow("Compare") << "ImageButtonCompareApp" << "Compare the input file with another file";
    QTest::newRow("input browse") << "FileNameEdit1Browse" << "The file to split, join, check or compare";
    QTest::newRow("output browse") << "DirectoryEdit1Browse" << "Where the chunks, the joined file or the report go";
    QTest::newRow("compare browse") << "FileNameEdit2Browse" << "The second file of the comparison";
    QTest::newRow("skin label") << "skin_label"
                                << "Pick any file in a skin folder; the skin is remembered for the next start";
    QTest::newRow("about") << "LabelAbout" << "Shows the version and the skin's note";
}

// Tooltips on the controls that show a picture or a few dots, and the same hint for screen
// readers (the two labels describe themselves by their text instead).
void TestMainWindow::hintsOnHover()
{
    QFETCH(QString, control);
    QFETCH(QString, tooltip);
    WindowFixture fixture;
    auto* widget = fixture.form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), tooltip);
    if (!qobject_cast<ClickLabel*>(widget))  // (the selected tab names its panel first)
        QVERIFY(accessible(widget)->text(QAccessible::Description).endsWith(tooltip));
}

void TestMainWindow::radioGroupKeys()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    form.show();
    // Into "Size unit": on the selected "MByte", where Space changes nothing and Up moves on.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    controls(form).EditSize->setFocus();
    QTest::keyClick(controls(form).EditSize, Qt::Key_Tab);
    QAbstractButton* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), QStringLiteral("MByte"));
    QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(controls(form).Radio_size_unit->itemIndex(), 2);
    QTest::keyClick(focused, Qt::Key_Up);
    QCOMPARE(controls(form).Radio_size_unit->itemIndex(), 1);
    QCOMPARE(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), QStringLiteral("KByte"));
}

void TestMainWindow::dropOneFile_data()
{
    QTest::addColumn<QString>("target");         // "window" or "field"
    QTest::addColumn<QList<QByteArray>>("urls");  // encoded; none: plain text only
    QTest::addColumn<QByteArray>("picked");      // the path the field takes; empty: nothing changes

#ifdef Q_OS_WIN
    // Blanks, "%" and letters beyond ASCII, percent-encoded as Explorer sends them; the field
    // shows the path as Windows writes it.
    const QByteArray url = "file:///" + QByteArray("C:/data/my 100% caf\xc3\xa9 \xe6\x97\xa5.bin").toPercentEncoding("/:");
    const QByteArray path("C:\\data\\my 100% caf\xc3\xa9 \xe6\x97\xa5.bin");
    const QByteArray localhost("file://localhost/C:/tmp/a%20b");
    const QByteArray localhostPath("C:\\tmp\\a b");
    const QByteArray share("\\\\server\\share\\file.bin");  // a network share is a local path there
#else
    // Blanks, "%", UTF-8 letters and a Latin-1 byte, percent-encoded as file managers send them.
    const QByteArray path("/data/my 100% caf\xc3\xa9 \xe9.bin");
    const QByteArray url = "file://" + path.toPercentEncoding("/");
    const QByteArray localhost("file://localhost/tmp/a%20b");
    const QByteArray localhostPath("/tmp/a b");
    const QByteArray share;  // another machine's file is not one of ours
#endif
    // A folder is not an input file: the browse button's dialog does not pick one either.
    const QByteArray folder = QUrl::fromLocalFile(QDir::tempPath()).toEncoded();
    for (const char* target : {"window", "field"}) {
        const QString t = QString::fromLatin1(target);
        QTest::addRow("%s: one file", target) << t << QList<QByteArray>{url} << path;
        QTest::addRow("%s: a folder", target) << t << QList<QByteArray>{folder} << QByteArray();
        QTest::addRow("%s: one file on localhost", target)
            << t << QList<QByteArray>{localhost} << localhostPath;
        QTest::addRow("%s: two files", target)
            << t << QList<QByteArray>{url, "file:///data/other.bin"} << QByteArray();
        QTest::addRow("%s: https URL", target)
            << t << QList<QByteArray>{"https://example.org/file.bin"} << QByteArray();
        QTest::addRow("%s: file of another machine", target)
            << t << QList<QByteArray>{"file://server/share/file.bin"} << share;
        QTest::addRow("%s: plain text", target) << t << QList<QByteArray>{} << QByteArray();
    }
}

// One local file dropped is what picking it with the browse button is: the output folder and name
// are emptied and the field takes the path, byte for byte. Any other drop changes nothing.
void TestMainWindow::dropOneFile()
{
    QFETCH(QString, target);
    QFETCH(QList<QByteArray>, urls);
    QFETCH(QByteArray, picked);
    WindowFixture fixture({"/old/input.bin"});
    MainWindow& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    controls(form).DirectoryEdit1->setText("/out/");
    controls(form).EditOutName->setText("name");

    QMimeData data;
    QList<QUrl> list;
    for (const QByteArray& url : urls)
        list << QUrl::fromEncoded(url);
    if (!list.isEmpty())
        data.setUrls(list);
    data.setText(QStringLiteral("/etc/passwd"));  // file managers send text beside the URLs
    QWidget* widget = target == "field" ? static_cast<QWidget*>(controls(form).FileNameEdit1) : controls(form).LabelInput;
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(enter.isAccepted(), !picked.isEmpty());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);

    if (picked.isEmpty()) {
        QCOMPARE(controls(form).FileNameEdit1->text(), QStringLiteral("/old/input.bin"));
        QCOMPARE(controls(form).DirectoryEdit1->text(), QStringLiteral("/out/"));
        QCOMPARE(controls(form).EditOutName->text(), QStringLiteral("name"));
        return;
    }
    QCOMPARE(fileNameToBytes(controls(form).FileNameEdit1->text()), picked);
    QCOMPARE(controls(form).DirectoryEdit1->text(), QString());
    QCOMPARE(controls(form).EditOutName->text(), QString());
    QCOMPARE(fixture.services.fileDialogs.size(), 0);
}

void TestMainWindow::dropOnOutputFolder_data()
{
    QTest::addColumn<QList<QUrl>>("urls");  // none: plain text only
    QTest::addColumn<QString>("taken");     // "folder", "input" (the window's rule) or "none"
    const QUrl folder = QUrl::fromLocalFile(QDir::tempPath());
    QTest::newRow("one folder") << QList<QUrl>{folder} << "folder";
    QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile(QDir::temp().filePath("a.bin"))} << "input";
    QTest::newRow("two folders") << QList<QUrl>{folder, QUrl::fromLocalFile(QDir::rootPath())} << "none";
    QTest::newRow("plain text") << QList<QUrl>{} << "none";
}

// A folder dropped on the output folder field becomes the output folder, as the folder dialog's
// pick would; a file dropped there is what a file dropped anywhere on the window is, the input
// file; anything else changes nothing. The field never takes the text of a URL.
void TestMainWindow::dropOnOutputFolder()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, taken);
    WindowFixture fixture({"/old/input.bin"});
    MainWindow& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    controls(form).DirectoryEdit1->setText("/out/");

    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    data.setText(urls.isEmpty() ? QStringLiteral("some text") : urls.first().toString());
    const QPoint at = controls(form).DirectoryEdit1->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(controls(form).DirectoryEdit1, &enter);
    QCOMPARE(enter.isAccepted(), taken != "none");
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(controls(form).DirectoryEdit1, &drop);
    const QString path = urls.isEmpty() ? QString() : QDir::toNativeSeparators(urls.first().toLocalFile());
    QCOMPARE(controls(form).DirectoryEdit1->text(),
             taken == "folder" ? path : taken == "input" ? QString() : QStringLiteral("/out/"));
    QCOMPARE(controls(form).FileNameEdit1->text(), taken == "input" ? path : QStringLiteral("/old/input.bin"));
}

void TestMainWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    const QString tail = "\n\nPress Ok to ignore.\nPress Cancel to stop the program.";
    QTest::newRow("full stop added") << "Failed to execute console/tool \"a\" N : 2"
                                     << "Failed to execute console/tool \"a\" N : 2." + tail;
    QTest::newRow("full stop kept") << "Something went wrong." << "Something went wrong." + tail;
    QTest::newRow("empty message") << "" << "." + tail;
}

void TestMainWindow::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(quarnel::errorBoxText(message), text);
}

// A failed launch reaches the error box; OK returns with the state as the handler left it.
void TestMainWindow::escapedErrorOkGoesOn()
{
    WindowFixture fixture({"/data/video.avi"});
    fixture.services.launcher = [](const CommandLine&) { return ENOENT; };
    fixture.services.errorBoxAnswer = true;

    QTest::mouseClick(controls(*fixture.form).ButtonChecksumF, Qt::LeftButton);

    QCOMPARE(fixture.services.errorBoxes.size(), 1);
    const auto& box = fixture.services.errorBoxes.first();
    QCOMPARE(box.title, QStringLiteral("Quarnelbox"));
    QCOMPARE(box.text, "Failed to execute " + fixture.services.launches.first().text
                           + " : 2.\n\nPress Ok to ignore.\nPress Cancel to stop the program.");
    QCOMPARE(controls(*fixture.form).status_label->text(), QStringLiteral(" Starting..."));
    QCOMPARE(fixture.stopRequests, 0);

    // The window goes on working: the next request reaches the launcher again.
    fixture.services.launcher = nullptr;
    QTest::mouseClick(controls(*fixture.form).ButtonChecksumF, Qt::LeftButton);
    QCOMPARE(fixture.services.launches.size(), 2);
    QCOMPARE(controls(*fixture.form).status_label->text(), QString());
}

void TestMainWindow::escapedErrorCancelEndsEventLoop()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    FakePlatformServices services;
    services.launcher = [](const CommandLine&) { return ENOENT; };
    services.errorBoxAnswer = false;  // Cancel
    MainWindow form(services, {"/data/video.avi"});

    QTimer::singleShot(0, &form, [&] { QTest::mouseClick(controls(form).ButtonSplitF, Qt::LeftButton); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(0); });  // a hang fails, not blocks
    const int status = QCoreApplication::exec();
    QDir::setCurrent(previous);

    QCOMPARE(services.errorBoxes.size(), 1);
    QCOMPARE(status, 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
