// The paths the system gives the window: the program's own folder, and what a file dialog's pick
// really names.
#include "paths/file_name_bytes.h"
#include "platform/dialog_path.h"
#include "platform/program_folder.h"

#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quarnel;

// Runs the two lookups against the real file system. One test changes the current folder and asks
// for the program's own folder; the other creates entries from raw bytes, passes the picked name
// on as lossily decoded text, and expects either the exact original bytes or an empty answer.
// Names are handled as bytes up to that decoding, because a QString could not spell the ones that
// are not UTF-8.
class TestSystemPaths : public QObject {
    Q_OBJECT

private slots:
    void programFolderIsTheExecutables();
    void pathPickedInDialog_data();
    void pathPickedInDialog();

private:
    QTemporaryDir dir_;
};

// The folder of this very executable, whatever the current folder is.
void TestSystemPaths::programFolderIsTheExecutables()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    const QString folder = ownProgramFolder();
    // The old folder comes back before the first comparison: a failing QCOMPARE returns at once
    // and would leave the process in dir_.
    QDir::setCurrent(previous);
    QCOMPARE(folder,
             QDir::toNativeSeparators(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath()));
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/')
                              + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

void TestSystemPaths::pathPickedInDialog_data()
{
    // Entries made below a fresh folder (a name ending in "/" is a folder); the dialog answers with
    // `picked` read the way it reads names.
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("picked");
    QTest::addColumn<QByteArray>("expected");  // empty: refused

    QTest::newRow("UTF-8 name") << QList<QByteArray>{"Gr\xc3\xbc\xc3\x9f" "e.bin"}
                                << QByteArray("Gr\xc3\xbc\xc3\x9f" "e.bin")
                                << QByteArray("Gr\xc3\xbc\xc3\x9f" "e.bin");
    QTest::newRow("Latin-1 name") << QList<QByteArray>{"caf\xe9.bin", "cafe.bin"}
                                  << QByteArray("caf\xe9.bin") << QByteArray("caf\xe9.bin");
    QTest::newRow("Latin-1 folder and name")
        << QList<QByteArray>{"d\xe9j\xe0/", "d\xe9j\xe0/\xff.bin"} << QByteArray("d\xe9j\xe0/\xff.bin")
        << QByteArray("d\xe9j\xe0/\xff.bin");
    QTest::newRow("a name spelled with U+FFFD itself")
        << QList<QByteArray>{"a\xef\xbf\xbd.bin"} << QByteArray("a\xef\xbf\xbd.bin")
        << QByteArray("a\xef\xbf\xbd.bin");
    // Both names decode to "a", U+FFFD, ".bin", so the text fits two files and no choice between
    // them would be justified.
    QTest::newRow("two names read alike") << QList<QByteArray>{"a\xe9.bin", "a\xe8.bin"}
                                          << QByteArray("a\xe9.bin") << QByteArray();
    QTest::newRow("a real U+FFFD beside a Latin-1 byte")
        << QList<QByteArray>{"a\xe9.bin", "a\xef\xbf\xbd.bin"} << QByteArray("a\xe9.bin")
        << QByteArray();
    QTest::newRow("gone meanwhile") << QList<QByteArray>{} << QByteArray("caf\xe9.bin") << QByteArray();
}

void TestSystemPaths::pathPickedInDialog()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, picked);
    QFETCH(QByteArray, expected);
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16: the dialog gives the file's own name, nothing to match back");
#else
    QTemporaryDir temp;
    const QByteArray base = QFile::encodeName(temp.path()) + '/';
    for (const QByteArray& entry : entries) {
        if (entry.endsWith('/')) {
            QCOMPARE(::mkdir((base + entry).constData(), 0755), 0);
            continue;
        }
        // O_EXCL fails the case if two entries of a row turn out to be one file.
        const int fd = ::open((base + entry).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // The namespace is spelled out because the test slot of the same name hides the function here.
    // decodeName turns the byte E9 into U+FFFD, which is the loss the function has to undo.
    const QString answer = quarnel::pathPickedInDialog(QFile::decodeName(base + picked));
    QCOMPARE(fileNameToBytes(answer), expected.isEmpty() ? QByteArray() : base + expected);
    // Reverse order empties a folder before removing it, since rows list a folder ahead of its
    // contents.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        ::remove((base + *it).constData());  // QTemporaryDir cannot remove names that are not UTF-8
#endif
}

QTEST_MAIN(TestSystemPaths)
#include "tst_system_paths.moc"
