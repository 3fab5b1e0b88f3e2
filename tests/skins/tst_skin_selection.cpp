// Choosing a skin while the program runs: messages, label, pictures and the configuration file.
#include "skin_test_support.h"
#include "skins/config_file.h"
#include "skins/skin_selection.h"

#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {
// Used as a relative name, so each write, mkdir and read here resolves against the current
// directory.
const QString kConf = QString::fromLatin1(kConfigFileName);
// Differs from the path of the skin loaded at the start, so a rewrite of the file would show even
// if the skin in use stayed the same.
const QByteArray kPreviousConf("/previous/skin.txt\r\n");

// Records every message, label change and dialog in one list, in order.
class FakeUi : public SkinSelectionUi {
public:
    // The prefix keeps the kinds apart within one list, so a single comparison checks texts and
    // order across kinds.
    void showMessage(const QString& text) override { events << QStringLiteral("message: ") + text; }
    QString runOpenDialog() override
    {
        events << QStringLiteral("dialog");
        return answer;
    }
    void setSkinLabel(const QString& text) override { events << QStringLiteral("label: ") + text; }

    // Left empty, it stands for a cancelled dialog.
    QString answer;
    QStringList events;
};

// Rows are built once, before the first of them runs, so they carry $CWD and it is resolved only
// while a row runs. The by-value parameter is the copy that replace() changes in place.
QString withCwd(QString text)
{
    return text.replace(QStringLiteral("$CWD"), QDir::currentPath());
}
}  // namespace

class TestSkinSelection : public SkinTest {
    Q_OBJECT

private slots:
    void selectSkin_data()
    {
        QTest::addColumn<bool>("executablePresent");
        QTest::addColumn<bool>("configBlocked");  // a folder named like the configuration file
        QTest::addColumn<QString>("answer");      // the dialog's file name afterwards
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("pictureChange");  // green's pictures replace blue's
        QTest::addColumn<QString>("stateName");   // "Blue" unchanged, "Green" new, "" emptied
        QTest::addColumn<QByteArray>("configAfter");  // null: the folder still in the way

        const QString green = QStringLiteral("$CWD/skins/green/skin.txt");
        const QString greenLabel = QStringLiteral("label: [skin: Green]");
        // No "dialog" event is expected: the check must end the selection before the user is asked
        // anything.
        QTest::newRow("executable check fails")
            << false << false << green
            << QStringList{"message: " + cannotSkinFromHereMessage()} << false << "Blue"
            << kPreviousConf;
        QTest::newRow("dialog cancelled")
            << true << false << "" << QStringList{"dialog", "message: Skin not updated"} << false
            << "Blue" << kPreviousConf;
        // A failed load empties the state, yet the pictures on show and the configuration file
        // stay as they were.
        QTest::newRow("folder without skin.txt")
            << true << false << "$CWD/skins/empty/readme.txt"
            << QStringList{"dialog", "message: Skin not loadable", "label: [embedded skin loaded]"}
            << false << "" << kPreviousConf;
        QTest::newRow("skin.png not a PNG")
            << true << false << "$CWD/skins/brokenbg/skin.txt"
            << QStringList{"dialog", "message: Skin not loadable", "label: [embedded skin loaded]"}
            << false << "" << kPreviousConf;
        QTest::newRow("skin.txt chosen")
            << true << false << green << QStringList{"dialog", greenLabel} << true << "Green"
            << QByteArray("$CWD/skins/green/skin.txt\r\n");
        // Any file picks its folder's skin, but the configuration file gets the picked name
        // itself, not the path of skin.txt.
        QTest::newRow("other file of the folder chosen")
            << true << false << "$CWD/skins/green/btn_4_enter.png"
            << QStringList{"dialog", greenLabel} << true << "Green"
            << QByteArray("$CWD/skins/green/btn_4_enter.png\r\n");
        // The new skin stays in use although saving failed; the label says so before the message
        // appears.
        QTest::newRow("configuration file cannot be written")
            << true << true << green
            << QStringList{"dialog", "label: [skin: Green, not saved]",
                           "message: Cannot save configuration file $CWD/" + kConf
                               + ", check if the path is writeable and with some free space"}
            << true << "Green"
            << QByteArray();
    }
    void selectSkin()
    {
        QFETCH(bool, executablePresent);
        QFETCH(bool, configBlocked);
        QFETCH(QString, answer);
        QFETCH(QStringList, events);
        QFETCH(bool, pictureChange);
        QFETCH(QString, stateName);
        QFETCH(QByteArray, configAfter);

        if (executablePresent)
            QVERIFY(writeFile(posixProfile().executableFileName, "x"));
        // A folder of that name makes opening the configuration file for writing fail.
        if (configBlocked)
            QVERIFY(QDir().mkdir(kConf));
        else
            QVERIFY(writeFile(kConf, kPreviousConf));
        QVERIFY(writeSkin("skins/blue/", "Blue\nnote", allSkinPictures()));
        QVERIFY(writeSkin("skins/green/", "Green\ngreen note", allSkinPictures()));
        QVERIFY(writeSkin("skins/empty/", QByteArray(), {"readme.txt", "skin.png"}));
        QVERIFY(writeSkin("skins/brokenbg/", "Broken", {"skin.png!", "btn_1_default.png"}));

        // Blue is in use when the user clicks.
        SkinState state;
        FakePictures fake;
        QVERIFY(loadSkin(withCwd("$CWD/skins/blue/skin.txt"), state, fake, posixProfile()));
        // A copy, taken before the selection can change the pictures, to compare with afterwards.
        const auto blueShown = fake.shown;

        FakeUi ui;
        ui.answer = withCwd(answer);
        // The qualifier is needed: inside this class the plain name finds the test method, which
        // hides the free function.
        quarnel::selectSkin(state, fake, ui, posixProfile().executableFileName, posixProfile());

        // The message names the configuration file as the system writes it.
        events.replaceInStrings("$CWD/" + kConf, QDir::toNativeSeparators(QDir::current().absoluteFilePath(kConf)));
        QCOMPARE(ui.events, events);
        QCOMPARE(state.name, stateName);
        // Compares the whole state, so a field left over from Blue fails the row even though the
        // name is empty.
        if (stateName.isEmpty())
            QCOMPARE(state, SkinState{});
        if (pictureChange) {
            QCOMPARE(fake.shown[QStringLiteral("bg")], withCwd("$CWD/skins/green/skin.png"));
            // Holds for the row that picks btn_4_enter.png too: the picked file does not decide
            // which look is shown.
            QCOMPARE(fake.shown[QStringLiteral("btn4")],
                     withCwd("$CWD/skins/green/btn_4_default.png"));
        } else {
            QCOMPARE(fake.shown, blueShown);
        }
        // Tests for null, not for empty, because a null and an empty QByteArray compare equal.
        if (configAfter.isNull())
            QVERIFY(QFileInfo(kConf).isDir());
        else
            QCOMPARE(readFile(kConf),
                     QByteArray(configAfter).replace("$CWD", QFile::encodeName(QDir::currentPath())));
    }

    // A missing default button picture is no failure: the label and the file follow the new skin.
    void missingButtonPictureStillSaves()
    {
        // Without this file the selection would stop at the executable check, before the dialog.
        QVERIFY(writeFile(posixProfile().executableFileName, "x"));
        QVERIFY(writeSkin("red/", "Red", {"skin.png", "btn_1_default.png"}));
        SkinState state;
        FakePictures fake;
        FakeUi ui;
        ui.answer = QDir::current().filePath(QStringLiteral("red/skin.txt"));
        quarnel::selectSkin(state, fake, ui, posixProfile().executableFileName, posixProfile());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ui.events, (QStringList{"dialog", "label: [skin: Red]"}));
        QCOMPARE(fake.shown[QStringLiteral("btn1")], QDir::current().filePath("red/btn_1_default.png"));
        // No btn_2 picture was written, so this button falls back to the built-in one while btn1
        // takes the skin's.
        QCOMPARE(fake.shown[QStringLiteral("btn2")], QString::fromLatin1(FakePictures::kBuiltIn));
        QCOMPARE(readFile(kConf), QFile::encodeName(ui.answer) + "\r\n");
    }

};

// No widgets are created, since the fakes take the place of dialog, label and pictures, so a GUI
// application object is not needed.
QTEST_GUILESS_MAIN(TestSkinSelection)
#include "tst_skin_selection.moc"
