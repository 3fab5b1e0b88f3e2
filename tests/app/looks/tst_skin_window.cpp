// Skins through the real window: the shipped sample skins at start-up, choosing one by clicking
// skin_label, and the choice surviving a restart.
#include "tests/app/window_fixture.h"

#include "skins/config_file.h"

using namespace quarnel;
using namespace quarnel::testing;

namespace {

// QUARNEL_SAMPLE_SKINS has to be a string literal at build time. The tests append "/" and a skin's
// folder name to it.
const QString kSkins = QStringLiteral(QUARNEL_SAMPLE_SKINS);

// Both sides of a picture comparison go through Format_RGB888, because QImage counts images of
// different formats as unequal even when they look the same. The conversion also drops alpha, so
// transparency is not compared.
QImage pictureOf(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_RGB888);
}

// Takes a pointer to a widget that has picture(), so the background and the tool buttons share it.
// The inner call passes a pixmap, not a pointer, and so picks the overload above.
template <class PictureWidget>
QImage pictureOf(const PictureWidget* control)
{
    return pictureOf(control->picture());
}

// A file that cannot be read gives a null image of size 0x0, not an error.
QImage fileImage(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB888);
}

QByteArray configContent()
{
    QFile file(kConfigFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

// Each test builds its own WindowFixture, whose optional third argument prepares the configuration
// file. Clicks on skin_label then run against fake services: fileAnswers holds the file the dialog
// is to return, while fileDialogs and messages record what the window asked and said. With no
// answer queued, the dialog counts as cancelled.
class TestSkinWindow : public QObject {
    Q_OBJECT

private slots:
    void sampleSkinsAreComplete_data();
    void sampleSkinsAreComplete();
    void chooseSkinThenRestart();
    void selectionRefusedOutsideProgramFolder();
    void cancelAndFailedLoadKeepPictures();
    void saveFailureSaysSo();
};

void TestSkinWindow::sampleSkinsAreComplete_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("name");
    QTest::newRow("midnight") << "midnight" << "Midnight";
    QTest::newRow("meadow") << "meadow" << "Meadow";
}

// Each sample skin applies whole at start-up, and its hover and pressed looks differ from the
// default look.
void TestSkinWindow::sampleSkinsAreComplete()
{
    QFETCH(QString, skin);
    QFETCH(QString, name);
    // The closing slash matters: the folder is compared below with the directory the window keeps,
    // which ends in one.
    const QString folder = kSkins + "/" + skin + "/";
    WindowFixture fixture({}, true, configuredSkin(folder + "skin.txt"));
    MainWindow& form = *fixture.form;
    QCOMPARE(controls(form).skin_label->text(), "[skin: " + name + "]");
    QCOMPARE(form.state().skin.directory, folder);
    QCOMPARE(pictureOf(controls(form).imgBackground), fileImage(folder + "skin.png"));
    const QList<PictureButton*> buttons = toolButtons(form);
    for (int n = 1; n <= int(buttons.size()); ++n) {
        const QImage normal = fileImage(folder + buttonPictureName(n, ButtonLook::Default));
        // This also catches a missing file, whose null image would have size 0x0.
        QCOMPARE(normal.size(), QSize(110, 30));
        // Picture names count from 1 and the list from 0: the picture for n = 1 belongs to
        // buttons[0].
        QCOMPARE(pictureOf(buttons[n - 1]), normal);
        QVERIFY(fileImage(folder + buttonPictureName(n, ButtonLook::Enter)) != normal);
        QVERIFY(fileImage(folder + buttonPictureName(n, ButtonLook::Click)) != normal);
    }
    QVERIFY(!form.state().skin.note.isEmpty());
}

void TestSkinWindow::chooseSkinThenRestart()
{
    const QString chosen = kSkins + "/meadow/skin.png";  // any file of the skin folder will do
    WindowFixture fixture({}, true);
    QCOMPARE(controls(*fixture.form).skin_label->text(), QStringLiteral("[embedded skin loaded]"));
    QCOMPARE(configContent(), QByteArray());  // created empty at the first start

    // The answer must be queued before the click, since mouseClick returns only after the click
    // has been handled.
    fixture.services.fileAnswers << chosen;
    QTest::mouseClick(controls(*fixture.form).skin_label, Qt::LeftButton);
    QCOMPARE(fixture.services.fileDialogs.size(), 1);
    QCOMPARE(fixture.services.fileDialogs[0].title, QStringLiteral("Apri file esistenti"));
    QCOMPARE(fixture.services.fileDialogs[0].startFileName, QStringLiteral("skin.txt"));
    QVERIFY(fixture.services.messages.isEmpty());
    QCOMPARE(controls(*fixture.form).skin_label->text(), QStringLiteral("[skin: Meadow]"));
    QCOMPARE(pictureOf(controls(*fixture.form).imgBackground), fileImage(chosen));
    // The whole file is compared: the path as file name bytes, then CR LF, and nothing left from
    // before.
    QCOMPARE(configContent(), QFile::encodeName(chosen) + "\r\n");

    // The next click starts from the chosen file.
    QTest::mouseClick(controls(*fixture.form).skin_label, Qt::LeftButton);
    QCOMPARE(fixture.services.fileDialogs[1].startFileName, chosen);

    // A restart in the same folder comes up with the same skin.
    FakePlatformServices services;
    // The second window gets fresh services and shares the working folder with the first, so the
    // configuration file is what carries the choice over.
    MainWindow restarted(services, {});
    QCOMPARE(controls(restarted).skin_label->text(), QStringLiteral("[skin: Meadow]"));
    QCOMPARE(pictureOf(controls(restarted).imgBackground), fileImage(chosen));
}

void TestSkinWindow::selectionRefusedOutsideProgramFolder()
{
    WindowFixture fixture;  // no program file here
    QTest::mouseClick(controls(*fixture.form).skin_label, Qt::LeftButton);
    // The second click shows that a refusal is repeated: two clicks give two messages and no
    // dialog.
    QTest::mouseClick(controls(*fixture.form).skin_label, Qt::LeftButton);
    QCOMPARE(fixture.services.fileDialogs.size(), 0);
    QCOMPARE(fixture.services.messages.size(), 2);
    QVERIFY(fixture.services.messages[0].startsWith("Sorry, can't skin the application from this path"));
    QCOMPARE(controls(*fixture.form).skin_label->text(), QStringLiteral("[skin not loadable]"));
    // A refused click leaves no configuration file behind, not even the empty one a normal first
    // start makes.
    QVERIFY(!QFile::exists(kConfigFileName));
}

// The two cases run in this order on one window. Cancelling changes nothing but the message list.
// A failed load resets the skin state and the label, yet the old background stays on show and the
// configuration file still names midnight.
void TestSkinWindow::cancelAndFailedLoadKeepPictures()
{
    const QString midnight = kSkins + "/midnight/skin.txt";
    WindowFixture fixture({}, true, configuredSkin(midnight));
    MainWindow& form = *fixture.form;
    // Taken before the first click, as the reference for the background after both cases.
    const QImage background = pictureOf(controls(form).imgBackground);

    QTest::mouseClick(controls(form).skin_label, Qt::LeftButton);  // cancelled
    QCOMPARE(fixture.services.messages, QStringList{"Skin not updated"});
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin: Midnight]"));
    QCOMPARE(form.skinDialog.fileName, QString());

    // This file exists, so the load fails because of what its folder lacks and not because the
    // chosen path is wrong.
    fixture.services.fileAnswers << fixture.path(nativeProfile().executableFileName);  // no skin.txt there
    QTest::mouseClick(controls(form).skin_label, Qt::LeftButton);
    // The list still holds "Skin not updated" from the cancelled click, so the newest entry is the
    // one to check.
    QCOMPARE(fixture.services.messages.last(), QStringLiteral("Skin not loadable"));
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[embedded skin loaded]"));
    QCOMPARE(form.state().skin, SkinState{});
    QCOMPARE(pictureOf(controls(form).imgBackground), background);
    QCOMPARE(configContent(), QFile::encodeName(midnight) + "\r\n");
}

// A directory in the way of the configuration file: the new skin shows, the label names it and
// says that it is not saved, and the message names the file that could not be written.
void TestSkinWindow::saveFailureSaysSo()
{
    // A failing QVERIFY returns from the lambda alone; the test is marked as failed but runs on.
    WindowFixture fixture({}, true, [] { QVERIFY(QDir().mkdir(kConfigFileName)); });
    MainWindow& form = *fixture.form;
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[embedded skin loaded]"));
    const QString chosen = kSkins + "/midnight/skin.txt";
    fixture.services.fileAnswers << chosen;
    QTest::mouseClick(controls(form).skin_label, Qt::LeftButton);
    QCOMPARE(fixture.services.messages,
             QStringList{"Cannot save configuration file " + QDir::toNativeSeparators(fixture.path(kConfigFileName))
                         + ", check if the path is writeable and with some free space"});
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin: Midnight, not saved]"));
    QCOMPARE(pictureOf(controls(form).imgBackground), fileImage(kSkins + "/midnight/skin.png"));
    // The failed save must leave the directory as it was, not replace it with a file.
    QVERIFY(QFileInfo(kConfigFileName).isDir());
}

// Widgets and pixmaps need the full application object that QTEST_MAIN creates.
QTEST_MAIN(TestSkinWindow)
#include "tst_skin_window.moc"
