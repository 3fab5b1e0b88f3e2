/*
 * Checks how a path is cut into folder, file name and extension under the Windows and POSIX
 * profiles, and what the profiles themselves hold. The cut falls after the last separator, so in
 * each row folder and file name joined give the path again, and the extension is the tail of the
 * file name. Which characters separate depends on the profile passed in, not on the system running
 * the test, so both sets of rows run everywhere.
 */
#include "operations/path_parts.h"

#include <QTest>

using namespace quarnel;

class TestPathParts : public QObject {
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void profiles();
};

void TestPathParts::parts_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");

    // Takes plain literals and decodes them as UTF-8, which the non-ASCII row needs. The order of
    // the values must match the columns above.
    auto row = [](const char* name, bool windows, const char* path, const char* folder,
                  const char* fileName, const char* extension) {
        QTest::newRow(name) << windows << QString::fromUtf8(path) << QString::fromUtf8(folder)
                            << QString::fromUtf8(fileName) << QString::fromUtf8(extension);
    };
    row("win backslashes", true, "D:\\data\\video.avi", "D:\\data\\", "video.avi", ".avi");
    row("win forward slashes", true, "E:/out/a.bin", "E:/out/", "a.bin", ".bin");
    // A colon separates on Windows, and the folder keeps it.
    row("win drive only", true, "C:video.avi", "C:", "video.avi", ".avi");
    // The kind of separator does not matter, only its position: the colon comes last, so d.x is
    // the name.
    row("win mixed, last one counts", true, "a/b\\c:d.x", "a/b\\c:", "d.x", ".x");
    row("win no separator", true, "video.avi", "", "video.avi", ".avi");
    // The dot is searched for in the file name alone; otherwise .001\video would count as an
    // extension.
    row("win dot only in folder", true, "D:\\data.001\\video", "D:\\data.001\\", "video", "");
    row("win last dot counts", true, "video.001.avi", "", "video.001.avi", ".avi");
    row("win first chunk", true, "D:\\data\\video.avi.001", "D:\\data\\", "video.avi.001", ".001");
    row("win ends with separator", true, "D:\\data\\", "D:\\data\\", "", "");
    // A dot at the very end gives the extension "." and not an empty one.
    row("win trailing dot", true, "archive.", "", "archive.", ".");
    row("win empty", true, "", "", "", "");

    row("posix slashes", false, "/home/u/video.avi", "/home/u/", "video.avi", ".avi");
    row("posix colon is ordinary", false, "C:video.avi", "", "C:video.avi", ".avi");
    row("posix backslash is ordinary", false, "dir\\name.001", "", "dir\\name.001", ".001");
    row("posix backslash in folder", false, "/a\\b/c.txt", "/a\\b/", "c.txt", ".txt");
    row("posix dot only in folder", false, "/data.001/video", "/data.001/", "video", "");
    row("posix root", false, "/", "/", "", "");
    // A leading dot counts like any other, so the whole name is also the extension.
    row("posix hidden file", false, "/home/u/.profile", "/home/u/", ".profile", ".profile");
    row("posix non-ASCII", false, "/tmp/Grüße/Bär.tar.gz", "/tmp/Grüße/", "Bär.tar.gz", ".gz");
}

void TestPathParts::parts()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    const PlatformProfile& profile = windows ? windowsProfile() : posixProfile();

    QTEST(folderPart(path, profile), "folder");
    QTEST(fileNamePart(path, profile), "fileName");
    QTEST(extensionPart(path, profile), "extension");
}

void TestPathParts::profiles()
{
    QCOMPARE(windowsProfile().executableFileName, QStringLiteral("Quarnelbox.exe"));
    QCOMPARE(windowsProfile().appendedSeparator, QLatin1Char('\\'));
    QVERIFY(windowsProfile().backslashesOnCommandLines);
    QCOMPARE(posixProfile().executableFileName, QStringLiteral("quarnelbox"));
    QCOMPARE(posixProfile().appendedSeparator, QLatin1Char('/'));
    QVERIFY(!posixProfile().backslashesOnCommandLines);
#ifdef Q_OS_WIN
    // Compares addresses, not contents: the native profile must be the very same object as the one
    // for this platform.
    QCOMPARE(&nativeProfile(), &windowsProfile());
#else
    QCOMPARE(&nativeProfile(), &posixProfile());
#endif
}

QTEST_APPLESS_MAIN(TestPathParts)
#include "tst_path_parts.moc"
