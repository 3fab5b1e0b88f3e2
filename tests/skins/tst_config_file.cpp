// The configuration file: reading line 1, creating a missing file, saving without losing the old line.
#include "skin_test_support.h"
#include "paths/file_name_bytes.h"
#include "skins/config_file.h"

#include <QTest>

#include <memory>
#ifndef Q_OS_WIN
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

namespace {
// Drives loadConfig, saveConfig and firstLine against real files in a fresh current folder, which
// the base class sets up for each row. Expected contents are compared as raw bytes, so a changed
// line end or a re-encoded name shows up. The load cases put odd entries where the file belongs
// and check that they survive the read. The save cases check that a failure leaves the earlier
// content whole, and several also look for leftover files beside it.
const QString kConf = QString::fromLatin1(kConfigFileName);

// Mode bits as Qt names them.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions p;
    // Qt's permission flags have other values than the octal mode bits, so a cast would not do.
    // Mode 0640 contains 0400, 0200 and 0040 and gives ReadOwner, WriteOwner and ReadGroup.
    const std::pair<int, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}


// Entries of the current directory other than the ones named, to catch stray temporary files.
QStringList otherEntries(const QStringList& expected)
{
    // Hidden and System widen the listing to dot files and special files; without them a stray
    // temporary file with a leading dot would go unnoticed.
    QStringList entries = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                           | QDir::System);
    for (const QString& name : expected)
        entries.removeAll(name);
    return entries;
}
}  // namespace

class TestConfigFile : public SkinTest {
    Q_OBJECT

private slots:
    void loadReadsLineOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << QByteArray("/opt/qb/skins/blue/skin.txt\r\n")
                               << "/opt/qb/skins/blue/skin.txt";
        QTest::newRow("LF alone") << QByteArray("/a/skin.txt\n") << "/a/skin.txt";
        QTest::newRow("CR alone") << QByteArray("/a/skin.txt\r") << "/a/skin.txt";
        QTest::newRow("no line end") << QByteArray("/a/skin.txt") << "/a/skin.txt";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("empty line 1") << QByteArray("\r\n/b/skin.txt\r\n") << "";
        QTest::newRow("several lines") << QByteArray("/a/skin.txt\r\n/b/skin.txt\r\n")
                                       << "/a/skin.txt";
        // Whichever line end comes first closes the line, so the CR after "/a/x" wins although an
        // LF follows later.
        QTest::newRow("CR then LF line") << QByteArray("/a/x\r/b/y\n") << "/a/x";
        // Blanks are legal at either end of a file name, so trimming them would name another file.
        QTest::newRow("blanks kept") << QByteArray("  /a b/skin.txt \t\r\n")
                                     << "  /a b/skin.txt \t";
        QTest::newRow("8-bit text") << QByteArray("/s/gr\xc3\xbc" "n/skin.txt\r\n")
                                    << QString::fromUtf8("/s/gr\xc3\xbc" "n/skin.txt");
        // Earlier Windows programs wrote the ANSI code page (here Windows-1252); on other systems
        // the bytes are the name itself.
        QTest::newRow("not UTF-8") << QByteArray("C:\\Gr\xfcn\\skin.txt\r\n")
#ifdef Q_OS_WIN
                                   << QString::fromUtf8("C:\\Gr\xc3\xbc" "n\\skin.txt");
#else
                                   << fileNameFromBytes("C:\\Gr\xfcn\\skin.txt");
#endif
    }
    void loadReadsLineOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        if (ansiCodePageUnlike1252For(content))
            QSKIP("the ANSI code page here is not Windows-1252");
        QVERIFY(writeFile(kConf, content));
        QCOMPARE(loadConfig(), expected);
        QCOMPARE(readFile(kConf), content);  // reading never rewrites the file
    }

    void firstLineStopsAtEitherLineEnd_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("LF first") << QByteArray("\nx") << QByteArray();
        QTest::newRow("CR first") << QByteArray("\rx") << QByteArray();
        QTest::newRow("LF before CR") << QByteArray("ab\ncd\r") << QByteArray("ab");
        // The explicit lengths keep the NUL: built from the bare literal, the array would end
        // after "a". Of the four bytes only the LF is dropped, which leaves three.
        QTest::newRow("NUL is data") << QByteArray("a\0b\n", 4) << QByteArray("a\0b", 3);
    }
    void firstLineStopsAtEitherLineEnd()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        QCOMPARE(firstLine(content), expected);
    }

    void loadCreatesMissingFile()
    {
        // The missing file reads as an empty path, and the same call leaves a file of 0 bytes
        // behind.
        QCOMPARE(loadConfig(), QString());
        QVERIFY(QFileInfo(kConf).isFile());
        QCOMPARE(QFileInfo(kConf).size(), 0);
    }

    void loadLeavesUnreadableEntryAlone()
    {
        QVERIFY(QDir().mkdir(kConf));
        QCOMPARE(loadConfig(), QString());
        QVERIFY(QFileInfo(kConf).isDir());
    }

    void loadDoesNotCreateThroughDanglingLink()
    {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut file on Windows, not a link the file system follows");
#endif
        // The link's target does not exist, so an existence check that follows links reports the
        // configuration file as missing. Creating it with a plain open would then make
        // elsewhere.txt through the link.
        QVERIFY(QFile::link(QStringLiteral("elsewhere.txt"), kConf));
        QCOMPARE(loadConfig(), QString());
        QVERIFY(!QFileInfo::exists(QStringLiteral("elsewhere.txt")));
    }

    void loadDoesNotWaitOnFifo()
    {
#ifdef Q_OS_WIN
        QSKIP("no named pipe can sit in a folder on Windows");
#else
        QCOMPARE(mkfifo(kConfigFileName, 0600), 0);
        // The start value differs from the expected empty path, so the comparison below passes
        // only if loadConfig really returned.
        QString path = QStringLiteral("unset");
        // Capturing by reference is sound although the work runs on a detached thread: the helper
        // returns only once the work is done, and otherwise ends the program.
        mustNotWaitOnFifo("loadConfig", [&] { path = loadConfig(); });
        QCOMPARE(path, QString());
        QVERIFY(QFileInfo(kConf).exists() && !QFileInfo(kConf).isFile());
#endif
    }

    void loadRefusesOverlongLine()
    {
        // Longer than any real path: cutting it would name another folder.
        const QByteArray line(2 * 1024 * 1024, 'a');
        QVERIFY(writeFile(kConf, line + "\r\n"));
        QCOMPARE(loadConfig(), QString());
        // The 2097152 letters plus CR LF are still there, so refusing the line does not empty or
        // rewrite the file.
        QCOMPARE(QFileInfo(kConf).size(), line.size() + 2);
    }

    void saveWritesOneLineThatLoadReadsBack_data()
    {
        QTest::addColumn<QByteArray>("previous");  // null: no file before
        QTest::addColumn<QString>("path");
        QTest::newRow("no file before") << QByteArray() << "/opt/qb/skins/blue/skin.txt";
        QTest::newRow("replaces several lines")
            << QByteArray("/old/skin.txt\r\nsecond\r\nthird") << "/new/skin.png";
        QTest::newRow("blanks and 8-bit letters")
            << QByteArray("/old/skin.txt\r\n")
            << QString::fromUtf8(" /h\xc3\xb6me/my skins/r\xc3\xa9" "d/skin.txt ");
        // The new content is 6 bytes, "/s/t" and CR LF. Writing over the old 300 bytes without
        // cutting the file would leave 294 of them behind.
        QTest::newRow("shorter than before") << QByteArray(300, 'x') << "/s/t";
#ifndef Q_OS_WIN
        // Names that are not UTF-8 go back to the file as the bytes they came from.
        QTest::newRow("Latin-1 byte") << QByteArray() << fileNameFromBytes("/s/caf\xe9/skin.txt");
        // Three kinds of bad UTF-8: C3 without a continuation byte, the encoded surrogate ED A0
        // 80, and FF, which never occurs in UTF-8.
        QTest::newRow("invalid UTF-8 sequence")
            << QByteArray() << fileNameFromBytes("/s/x\xc3\x28\xed\xa0\x80\xff/skin.txt");
#endif
    }
    void saveWritesOneLineThatLoadReadsBack()
    {
        QFETCH(QByteArray, previous);
        QFETCH(QString, path);
        // A null array means no file at all, while an empty one would create an empty file.
        if (!previous.isNull())
            QVERIFY(writeFile(kConf, previous));
        QVERIFY(saveConfig(path));
        QCOMPARE(readFile(kConf), fileNameToBytes(path) + "\r\n");
        QCOMPARE(loadConfig(), path);
        // Anything besides the configuration file would be a leftover of the save.
        QCOMPARE(otherEntries({kConf}), QStringList());
    }

    void saveFailsWithDirectoryInTheWay()
    {
        QVERIFY(QDir().mkdir(kConf));
        QVERIFY(!saveConfig(QStringLiteral("/a/skin.txt")));
        QVERIFY(QFileInfo(kConf).isDir());
        QCOMPARE(otherEntries({kConf}), QStringList());
    }

    void saveRefusesPathThatWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("path");
        // Written out, this path would read back as "/skins/a", because the line ends at the LF.
        QTest::newRow("LF in a name") << "/skins/a\nb/skin.txt";
        QTest::newRow("CR in a name") << "/skins/a\rb/skin.txt";
        // A surrogate without its partner has no UTF-8 form, so no bytes could bring this name
        // back.
        QTest::newRow("lone surrogate") << QStringLiteral("/skins/") + QChar(0xd800) + QStringLiteral("/skin.txt");
#ifdef Q_OS_WIN
        // Bytes held from a POSIX name: written out, Windows would read them in the ANSI code page.
        QTest::newRow("held byte") << fileNameFromBytes("C:/s/caf\xe9/skin.txt");
#endif
    }
    void saveRefusesPathThatWouldNotReadBack()
    {
        QFETCH(QString, path);
        QVERIFY(writeFile(kConf, "/old/skin.txt\r\n"));
        QVERIFY(!saveConfig(path));
        QCOMPARE(readFile(kConf), QByteArray("/old/skin.txt\r\n"));
    }

    void saveKeepsTheUsersMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("private to its owner") << 0600 << true;
        QTest::newRow("readable by the group") << 0640 << true;
        QTest::newRow("made read-only") << 0444 << false;
#ifndef Q_OS_WIN  // Windows has one read-only flag for everyone
        // The group may still write here, so a test for just any write bit would let the save
        // through. The owner's bit decides.
        QTest::newRow("read-only for its owner alone") << 0464 << false;
#endif
    }
    // A replaced configuration file keeps the permissions its owner gave it; one the owner made
    // read-only is not replaced (the save fails and says so), whoever runs the program.
    void saveKeepsTheUsersMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, saved);
        const QByteArray previous("/old/skin.txt\r\n");
        QVERIFY(writeFile(kConf, previous));
        const QFileDevice::Permissions permissions = QFile::permissions(kConf);
        QVERIFY(QFile::setPermissions(kConf, permissionsOf(mode)));
        // The mode is read back instead of being taken from the row, because Windows keeps only a
        // read-only flag and reports other bits than were asked for.
        const QFileDevice::Permissions given = QFile::permissions(kConf);
        QCOMPARE(saveConfig(QStringLiteral("/new/skin.txt")), saved);
        QCOMPARE(readFile(kConf), saved ? QByteArray("/new/skin.txt\r\n") : previous);
        QCOMPARE(QFile::permissions(kConf), given);
        QCOMPARE(otherEntries({kConf}), QStringList());
        // The first permissions return so that the temporary folder can be removed: Windows does
        // not delete a read-only file.
        QFile::setPermissions(kConf, permissions);
    }

    void failedWriteKeepsPreviousLine()
    {
        // A file size limit makes the write fail part way, as a full disk would.
#ifdef Q_OS_WIN
        QSKIP("Windows has no file size limit to make a write fail part way");
#else
        const QByteArray previous("/old/skin.txt\r\n");
        QVERIFY(writeFile(kConf, previous));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
        // error that saveConfig can report.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // The old line takes 15 bytes and fits, while the new one needs 40 and breaks off. Only
        // the soft limit drops, so the process may raise it again afterwards.
        limited.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool savedOk = saveConfig(QStringLiteral("/a/rather/long/path/to/a/skin/skin.txt"));
        // Limit and handler are restored before the first check, because a failing check returns
        // early and the limit would then hit the files of later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(!savedOk);
        QCOMPARE(readFile(kConf), previous);
        QCOMPARE(otherEntries({kConf}), QStringList());
#endif
    }

};

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
