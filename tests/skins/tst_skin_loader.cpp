// Skin loading: skin.txt, the executable check, the start-up outcomes and the button rule.
#include "skin_test_support.h"
#include "skins/config_file.h"
#include "skins/skin_loader.h"

#include <QTest>

#include <memory>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

// Exercises skin loading from the parsing of skin.txt up to the complete start-up step, with real
// files in a temporary current folder and FakePictures in place of the picture controls. A row
// describes which files exist; the test creates them, runs the call, and compares the returned
// label or result, the SkinState and what the fake shows. The fake also logs attempted loads,
// which proves where loading stopped. Platform rules come in as a profile argument, so Windows and
// POSIX rows can both run on one system.
Q_DECLARE_METATYPE(const PlatformProfile*)

namespace {
const QString kConf = QString::fromLatin1(kConfigFileName);
const QByteArray kBlueText("Blue Note\r\nA calm blue skin\r\n");

QString withCwd(QString text)
{
    // The row tables are filled before init enters the temporary folder, so they can only carry
    // the $CWD mark. It is replaced here, once the test itself is running.
    return text.replace(QStringLiteral("$CWD"), QDir::currentPath());
}

// The same with the current folder as the system spells it ("\" on Windows).
QString withNativeCwd(QString text)
{
    return text.replace(QStringLiteral("$CWD"), QDir::toNativeSeparators(QDir::currentPath()));
}

// What bg, btn1..btn4 should show: "built-in" or a file name in the skin directory.
QStringList expectedShown(const QString& directory, const QStringList& names)
{
    QStringList shown;
    for (int i = 0; i <= kButtons; ++i) {  // the background, then a button a tool
        // A short list means the remaining controls still show the built-in picture: {"skin.png"}
        // gives the directory's skin.png for the background and "built-in" for each button.
        const QString name = names.value(i, FakePictures::kBuiltIn);
        shown << (name == QLatin1String(FakePictures::kBuiltIn) ? name : directory + name);
    }
    return shown;
}
}  // namespace

class TestSkinLoader : public SkinTest {
    Q_OBJECT

private slots:
    void parseSkinText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        QTest::newRow("empty") << QByteArray() << "" << "";
        QTest::newRow("one line, no end") << QByteArray("Blue") << "Blue" << "";
        QTest::newRow("one line") << QByteArray("Blue\r\n") << "Blue" << "";
        QTest::newRow("CR LF") << QByteArray("Blue\r\nCalm\r\n") << "Blue" << "Calm";
        QTest::newRow("LF") << QByteArray("Blue\nCalm\n") << "Blue" << "Calm";
        QTest::newRow("CR") << QByteArray("Blue\rCalm\r") << "Blue" << "Calm";
        // Only CR LF in that order is a single line end. Here the LF ends "Blue", the CR ends an
        // empty second line, and "Calm" is a third line that is ignored.
        QTest::newRow("LF CR is two line ends") << QByteArray("Blue\n\rCalm") << "Blue" << "";
        QTest::newRow("empty name") << QByteArray("\r\nCalm") << "" << "Calm";
        QTest::newRow("further lines ignored") << QByteArray("A\nB\nC\n") << "A" << "B";
        QTest::newRow("blanks kept") << QByteArray(" A \n\tB\t") << " A " << "\tB\t";
        QTest::newRow("8-bit") << QByteArray("Gr\xc3\xbc" "n\nS\xc3\xa9") << QString::fromUtf8("Gr\xc3\xbc" "n")
                               << QString::fromUtf8("S\xc3\xa9");
        // A skin made for an earlier Windows program, in its ANSI code page (here Windows-1252).
#ifdef Q_OS_WIN
        QTest::newRow("not UTF-8") << QByteArray("Gr\xfcn\nS\xe9") << QString::fromUtf8("Gr\xc3\xbc" "n")
                                   << QString::fromUtf8("S\xc3\xa9");
#else
        // Each stray byte becomes U+FFFD. The configured path, by contrast, keeps such bytes,
        // because it must still open the file.
        QTest::newRow("not UTF-8") << QByteArray("Gr\xfcn\nS\xe9") << QString::fromUtf8("Gr\xef\xbf\xbd" "n")
                                   << QString::fromUtf8("S\xef\xbf\xbd");
#endif
    }
    void parseSkinText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, note);
        if (ansiCodePageUnlike1252For(content))
            QSKIP("the ANSI code page here is not Windows-1252");
        // The qualified name is needed because the test slot parseSkinText hides the function
        // inside this class.
        const SkinText text = quarnel::parseSkinText(content);
        QCOMPARE(text.name, name);
        QCOMPARE(text.note, note);
    }

    void buttonPictureNames()
    {
        QCOMPARE(buttonPictureName(1, ButtonLook::Default), QStringLiteral("btn_1_default.png"));
        QCOMPARE(buttonPictureName(2, ButtonLook::Enter), QStringLiteral("btn_2_enter.png"));
        QCOMPARE(buttonPictureName(4, ButtonLook::Click), QStringLiteral("btn_4_click.png"));
        QCOMPARE(skinNameLabel(QStringLiteral("Blue")), QStringLiteral("[skin: Blue]"));
    }

    void executableCheck_data()
    {
        QTest::addColumn<const PlatformProfile*>("profile");
        QTest::addColumn<QString>("entry");     // created in the current directory; "/" at the end: a folder
        QTest::addColumn<QString>("expected");  // $CWD stands for the current directory
        const PlatformProfile* posix = &posixProfile();
        const PlatformProfile* windows = &windowsProfile();
        QTest::newRow("posix, file") << posix << "quarnelbox" << "$CWD/quarnelbox";
        // A folder of the right name counts too: the check asks whether the entry exists, not what
        // kind it is.
        QTest::newRow("posix, folder") << posix << "quarnelbox/" << "$CWD/quarnelbox";
        QTest::newRow("posix, absent") << posix << "" << "";
        QTest::newRow("posix, other name") << posix << "Quarnelbox.exe" << "";
#ifndef Q_OS_WIN  // Windows file names ignore case: there the entry is the program's
        QTest::newRow("posix, case differs") << posix << "Quarnelbox" << "";
#endif
        // The separator before the file name comes from the profile, not from the system running
        // the test, so a backslash is expected even on POSIX.
        QTest::newRow("windows, file") << windows << "Quarnelbox.exe" << "$CWD\\Quarnelbox.exe";
        QTest::newRow("windows, other name") << windows << "quarnelbox" << "";
    }
    void executableCheck()
    {
        QFETCH(const PlatformProfile*, profile);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        // The closing "/" only marks a folder in the table and is cut off, so "quarnelbox/"
        // creates the folder quarnelbox.
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkdir(entry.chopped(1)));
        else if (!entry.isEmpty())
            QVERIFY(writeFile(entry, "x"));
        QCOMPARE(quarnel::findExecutable(profile->executableFileName, *profile), withNativeCwd(expected));
    }

    // The start-up outcomes, one row per situation.
    void startupStep_data()
    {
        QTest::addColumn<const PlatformProfile*>("profile");
        QTest::addColumn<QString>("executable");  // entry made in the current directory, or none
        QTest::addColumn<QByteArray>("config");   // null: no configuration file
        QTest::addColumn<QString>("prefix");      // where the skin files are made
        QTest::addColumn<QByteArray>("skinText"); // null: no skin.txt
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("shown");   // bg, btn1..btn4 under prefix, or "built-in"
        QTest::addColumn<QByteArray>("configAfter");  // null: must not exist

        const PlatformProfile* posix = &posixProfile();
        const PlatformProfile* windows = &windowsProfile();
        const QByteArray blueConf("$CWD/skins/blue/skin.txt\r\n");
        const QString blue("skins/blue/");
        const QStringList all = allSkinPictures();
        const QStringList none;
        // The order is the background followed by the buttons by number, so mid(0, n) stands for
        // the background and the first n - 1 buttons.
        QStringList skinShown{"skin.png"};
        for (int number = 1; number <= kButtons; ++number)
            skinShown << buttonPictureName(number, ButtonLook::Default);
        auto without = [&](const QString& name) {
            QStringList list = all;
            list.removeAll(name);
            return list;
        };
        // The "!" tells writeSkin to write bytes without the PNG signature under this name. The
        // good entry is taken out first so the file is not listed twice.
        auto broken = [&](const QString& name) {
            QStringList list = without(name);
            return list << name + QLatin1Char('!');
        };

        // Configuration and skin are complete here, yet nothing is loaded: the executable check
        // comes first, and its label differs from the one for a failed skin.
        QTest::newRow("no executable entry")
            << posix << "" << blueConf << blue << kBlueText << all << "[skin not loadable]" << ""
            << none << blueConf;
        // The null configAfter demands that no configuration file appears. Without the executable
        // the step ends before loadConfig could create one.
        QTest::newRow("no executable entry, no configuration file")
            << posix << "" << QByteArray() << blue << kBlueText << all << "[skin not loadable]"
            << "" << none << QByteArray();
        QTest::newRow("executable of another name")
            << posix << "Quarnelbox.exe" << blueConf << blue << kBlueText << all
            << "[skin not loadable]" << "" << none << blueConf;
        QTest::newRow("skin.txt missing")
            << posix << "quarnelbox" << blueConf << blue << QByteArray() << all
            << "[embedded skin loaded]" << "" << none << blueConf;
        QTest::newRow("configured folder missing")
            << posix << "quarnelbox" << QByteArray("$CWD/gone/skin.txt\r\n") << blue << kBlueText
            << all << "[embedded skin loaded]" << "" << none
            << QByteArray("$CWD/gone/skin.txt\r\n");
        QTest::newRow("skin.png missing")
            << posix << "quarnelbox" << blueConf << blue << kBlueText << without("skin.png")
            << "[embedded skin loaded]" << "" << none << blueConf;
        QTest::newRow("skin.png not a PNG")
            << posix << "quarnelbox" << blueConf << blue << kBlueText << broken("skin.png")
            << "[embedded skin loaded]" << "" << none << blueConf;
        QTest::newRow("btn_1_default.png missing")
            << posix << "quarnelbox" << blueConf << blue << kBlueText
            << without("btn_1_default.png") << "[skin: Blue Note]" << "$CWD/skins/blue/"
            << skinShown.mid(0, 1) << blueConf;
        // Button 3 fails, so mid(0, 3) leaves the background and buttons 1 and 2. Later buttons
        // keep the built-in picture although their files are good.
        QTest::newRow("btn_3_default.png not a PNG")
            << posix << "quarnelbox" << blueConf << blue << kBlueText
            << broken("btn_3_default.png") << "[skin: Blue Note]" << "$CWD/skins/blue/"
            << skinShown.mid(0, 3) << blueConf;
        QTest::newRow("skin.txt and skin.png only")
            << posix << "quarnelbox" << blueConf << blue << kBlueText << QStringList{"skin.png"}
            << "[skin: Blue Note]" << "$CWD/skins/blue/" << skinShown.mid(0, 1) << blueConf;
        QTest::newRow("everything present")
            << posix << "quarnelbox" << blueConf << blue << kBlueText << all << "[skin: Blue Note]"
            << "$CWD/skins/blue/" << skinShown << blueConf;
        QTest::newRow("executable is a folder")
            << posix << "quarnelbox/" << blueConf << blue << kBlueText << all
            << "[skin: Blue Note]" << "$CWD/skins/blue/" << skinShown << blueConf;
        // QByteArray("") is empty but not null, so skin.txt is created with no content. That is a
        // valid skin with an empty name, unlike a missing skin.txt.
        QTest::newRow("empty skin.txt")
            << posix << "quarnelbox" << blueConf << blue << QByteArray("") << all << "[skin: ]"
            << "$CWD/skins/blue/" << skinShown << blueConf;
        // Only the folder part of the configured path matters; skin.txt is looked up there
        // whatever file the path names.
        QTest::newRow("configured file other than skin.txt")
            << posix << "quarnelbox" << QByteArray("$CWD/skins/blue/btn_2_click.png\n") << blue
            << kBlueText << all << "[skin: Blue Note]" << "$CWD/skins/blue/" << skinShown
            << QByteArray("$CWD/skins/blue/btn_2_click.png\n");
        // Without a closing separator "blue" counts as a file name, so the skin comes from skins/,
        // and that is where this row puts its files.
        QTest::newRow("configured folder without trailing separator uses its parent")
            << posix << "quarnelbox" << QByteArray("$CWD/skins/blue") << "skins/" << kBlueText
            << all << "[skin: Blue Note]" << "$CWD/skins/" << skinShown
            << QByteArray("$CWD/skins/blue");
        // An empty path has an empty folder part, so the skin files are found relative to the
        // current folder. The step also leaves an empty configuration file, hence the non-null
        // QByteArray("").
        QTest::newRow("no configuration file, skin beside the executable")
            << posix << "quarnelbox" << QByteArray() << "" << kBlueText << all
            << "[skin: Blue Note]" << "" << skinShown << QByteArray("");
        QTest::newRow("empty configuration file, nothing beside the executable")
            << posix << "quarnelbox" << QByteArray("") << "" << QByteArray() << none
            << "[embedded skin loaded]" << "" << none << QByteArray("");
        // The null text keeps writeSkin from making a skin.txt file. The test recognises this row
        // by its tag and makes a folder of that name, so a rename has to change both places.
        QTest::newRow("skin.txt is a folder")
            << posix << "quarnelbox" << blueConf << blue << QByteArray() << all
            << "[embedded skin loaded]" << "" << none << blueConf;
        // Under the Windows profile ":" ends a folder part; under POSIX it is part of a name.
        QTest::newRow("windows profile, colon ends the folder")
            << windows << "Quarnelbox.exe" << QByteArray("sub:skin.txt") << "sub:" << kBlueText
            << all << "[skin: Blue Note]" << "sub:" << skinShown << QByteArray("sub:skin.txt");
        // Without a "/" the whole text is a file name and its folder part is empty. The loader
        // therefore looks for skin.txt in the current folder, where only names starting with
        // "sub:" exist.
        QTest::newRow("posix profile, colon is part of the name")
            << posix << "quarnelbox" << QByteArray("sub:skin.txt") << "sub:" << kBlueText << all
            << "[embedded skin loaded]" << "" << none << QByteArray("sub:skin.txt");
    }
    void startupStep()
    {
        QFETCH(const PlatformProfile*, profile);
        QFETCH(QString, executable);
        QFETCH(QByteArray, config);
        QFETCH(QString, prefix);
        QFETCH(QByteArray, skinText);
        QFETCH(QStringList, pictures);
        QFETCH(QString, label);
        QFETCH(QString, directory);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, configAfter);

        // The configuration file holds bytes, so the folder is encoded the way the system spells
        // file names before it replaces $CWD.
        const QByteArray cwd = QFile::encodeName(QDir::currentPath());
        if (executable.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkdir(executable.chopped(1)));
        else if (!executable.isEmpty())
            QVERIFY(writeFile(executable, "x"));
        if (!config.isNull())
            QVERIFY(writeFile(kConf, QByteArray(config).replace("$CWD", cwd)));
        QVERIFY(writeSkin(prefix, skinText, pictures));
        if (QTest::currentDataTag() == QLatin1String("skin.txt is a folder"))
            QVERIFY(QDir().mkpath(prefix + QStringLiteral("skin.txt")));

        SkinState state;
        FakePictures fake;
        QCOMPARE(startupSkinStep(state, fake, profile->executableFileName, *profile), label);
        // The colon matters in this prefix: "[skin not loadable]" also begins with "[skin" but
        // reports a failure.
        const bool loaded = label.startsWith(QLatin1String("[skin: "));
        // Name and note are expected only after a successful load; the failed outcomes must leave
        // them empty, even where a good skin.txt exists.
        const SkinState expectedState{withCwd(directory), loaded ? quarnel::parseSkinText(skinText).name : "",
                                      loaded ? quarnel::parseSkinText(skinText).note : ""};
        QCOMPARE(state.directory, expectedState.directory);
        QCOMPARE(state.name, expectedState.name);
        QCOMPARE(state.note, expectedState.note);
        // QMap returns its values in key order: "bg", then "btn1", "btn2" and so on, which matches
        // expectedShown. This holds while button numbers have one digit, because "btn10" would
        // sort before "btn2".
        QCOMPARE(fake.shown.values(), expectedShown(state.directory, shown));
        if (configAfter.isNull())
            QVERIFY(!QFileInfo::exists(kConf));
        else
            QCOMPARE(readFile(kConf), QByteArray(configAfter).replace("$CWD", cwd));
    }

    // The first default button picture that fails stops the rest; the load still succeeds.
    void buttonsStopAtFirstFailure_data()
    {
        QTest::addColumn<int>("failing");  // 0: none fails
        // Row 0 is the case without a failure; each other row leaves out the picture of one
        // button.
        for (int number = 0; number <= kButtons; ++number)
            QTest::addRow("button %d fails", number) << number;
    }
    void buttonsStopAtFirstFailure()
    {
        QFETCH(int, failing);
        QStringList pictures{"skin.png"};
        for (int number = 1; number <= kButtons; ++number)
            if (number != failing)
                pictures << buttonPictureName(number, ButtonLook::Default);
        QVERIFY(writeSkin("s/", "S", pictures));

        SkinState state;
        FakePictures fake;
        QVERIFY(loadSkin(QStringLiteral("s/skin.txt"), state, fake, posixProfile()));
        QCOMPARE(state.name, QStringLiteral("S"));

        // The failing button is itself tried, so it is the last attempt. With 2 failing, the log
        // holds the background, button 1 and button 2, and nothing for button 3.
        const int lastTried = failing == 0 ? kButtons : failing;
        QStringList attempts{"bg s/skin.png"};
        for (int number = 1; number <= lastTried; ++number)
            attempts << QStringLiteral("btn%1 s/btn_%1_default.png").arg(number);
        QCOMPARE(fake.attempts, attempts);
        for (int number = 1; number <= kButtons; ++number) {
            // With 2 failing, only button 1 has changed; button 2 and those after it still show
            // the built-in picture.
            const bool changed = failing == 0 || number < failing;
            QCOMPARE(fake.shown[QStringLiteral("btn%1").arg(number)],
                     changed ? QStringLiteral("s/btn_%1_default.png").arg(number)
                             : QString::fromLatin1(FakePictures::kBuiltIn));
        }
    }

    // A failed load after a good one keeps the good pictures on screen but empties the state.
    void failedLoadKeepsPicturesAndEmptiesState_data()
    {
        QTest::addColumn<QByteArray>("skinText");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("newAttempts");
        // No attempt is logged because skin.txt is read before any picture is touched.
        QTest::newRow("no skin.txt") << QByteArray() << allSkinPictures() << 0;
        // The background is the single attempt. Its failure ends the load, so the good
        // btn_1_default.png is never tried.
        QTest::newRow("skin.png broken") << QByteArray("Red")
                                         << QStringList{"skin.png!", "btn_1_default.png"} << 1;
    }
    void failedLoadKeepsPicturesAndEmptiesState()
    {
        QFETCH(QByteArray, skinText);
        QFETCH(QStringList, pictures);
        QFETCH(int, newAttempts);
        QVERIFY(writeSkin("blue/", kBlueText, allSkinPictures()));
        QVERIFY(writeSkin("red/", skinText, pictures));

        SkinState state;
        FakePictures fake;
        // The good load fills both state and pictures first; otherwise an emptied state and
        // unchanged pictures would prove nothing.
        QVERIFY(loadSkin(QStringLiteral("blue/skin.txt"), state, fake, posixProfile()));
        const auto before = fake.shown;
        const qsizetype attemptsBefore = fake.attempts.size();
        QVERIFY(!loadSkin(QStringLiteral("red/skin.txt"), state, fake, posixProfile()));
        // The second row has a readable name, "Red", so this also shows that a name read before
        // the background failed does not stay in the state.
        QCOMPARE(state, SkinState{});
        QCOMPARE(fake.shown, before);
        QCOMPARE(fake.attempts.size() - attemptsBefore, newAttempts);
    }

    void skinTextOfAnyContentLoads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
#ifdef Q_OS_WIN
        QTest::newRow("NUL bytes and high bytes")
            << QByteArray("a\0\xff\xfe b\r\nnote", 11) << QString::fromUtf8(QByteArray("a\0\xc3\xbf\xc3\xbe b", 8));
#else
        // The expected name is built with an explicit length to keep its NUL: "a", NUL, two U+FFFD
        // of three bytes each, a blank and "b" make 10 bytes.
        QTest::newRow("NUL bytes and high bytes")
            << QByteArray("a\0\xff\xfe b\r\nnote", 11) << QString::fromUtf8(QByteArray("a\0\xef\xbf\xbd\xef\xbf\xbd b", 10));
#endif
        // Of 8388608 letters the name keeps the first 65536. An overlong skin name is cut and the
        // load goes on, whereas an overlong configured path is refused, since a cut path would
        // lead elsewhere.
        QTest::newRow("one line of 8 MiB") << QByteArray(8 << 20, 'n') << QString(64 * 1024, u'n');
    }
    void skinTextOfAnyContentLoads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        if (ansiCodePageUnlike1252For(content))
            QSKIP("the ANSI code page here is not Windows-1252");
        QVERIFY(writeSkin("", content, {"skin.png"}));
        SkinState state;
        FakePictures fake;
        // The empty path stands for the current folder, where the empty prefix has put the files.
        QVERIFY(loadSkin(QString(), state, fake, posixProfile()));
        QCOMPARE(state.name, name);
    }

    // The old text layer stopped at 255 characters; here only the system's own limits apply.
    void pathLongerThan255Loads()
    {
        // Two folder names of 200 letters and their separators give 402 characters. The length is
        // split over two levels because common file systems limit a single name to 255.
        const QString folder = QString(200, u'a') + QLatin1Char('/') + QString(200, u'b') + QLatin1Char('/');
        QVERIFY(writeSkin(folder, "Long", allSkinPictures()));
        const QString path = QDir::current().filePath(folder + QStringLiteral("skin.txt"));
        QVERIFY(path.size() > 255);
        SkinState state;
        FakePictures fake;
        QVERIFY(loadSkin(path, state, fake, posixProfile()));
        QCOMPARE(state.name, QStringLiteral("Long"));
        // Chopping the 8 characters of "skin.txt" leaves the folder with its separator. Button 4
        // is checked because it is reached only if the earlier buttons loaded.
        QCOMPARE(fake.shown[QStringLiteral("btn4")], path.chopped(8) + QStringLiteral("btn_4_default.png"));
    }

    // A FIFO in place of skin.txt must fail at once, not wait for a writer.
    void skinTextThatIsAFifoFailsWithoutBlocking()
    {
#ifdef Q_OS_WIN
        QSKIP("no named pipe can sit in a folder on Windows");
#else
        // The null text leaves the name skin.txt free for the FIFO, and the pictures are complete,
        // so only the FIFO can make the load fail.
        QVERIFY(writeSkin("", QByteArray(), allSkinPictures()));
        QCOMPARE(mkfifo("skin.txt", 0600), 0);
        // The state starts filled so that the comparison with an empty SkinState shows the failed
        // load cleared it.
        SkinState state{"x", "y", "z"};
        FakePictures fake;
        // Starting from true, the check below can pass only if loadSkin returned false.
        bool loaded = true;
        mustNotWaitOnFifo("loadSkin", [&] { loaded = loadSkin(QString(), state, fake, posixProfile()); });
        QVERIFY(!loaded);
        QCOMPARE(state, SkinState{});
        QVERIFY(fake.attempts.isEmpty());
#endif
    }

};

// The guiless main creates a QCoreApplication, which is enough because the fake stands in for the
// picture controls.
QTEST_GUILESS_MAIN(TestSkinLoader)
#include "tst_skin_loader.moc"
