// Starting a tool through the real window, the real platform services and the real launcher: which
// program runs, in which folder, with which bytes. The stand-in tool records its working folder and
// argv; every name is built and checked as bytes, since the point is what reaches exec.
#include "app/main_window.h"
#include "paths/file_name_bytes.h"
#include "platform/program_arguments.h"
#include "platform/qt_platform_services.h"
#include "skins/config_file.h"
#include "tests/app/window_controls.h"
#include "tests/common/test_environment.h"
#include "tests/common/tool_names.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarnel;
using quarnel::testing::controls;
using quarnel::testing::restoreTestEnvironment;

namespace {

// The checksum tool's path in a program folder, as command lines name it.
QByteArray checksumTool()
{
    return testing::withToolNames(QByteArray("console/{checksum}"));
}

// The real services, with the boxes recorded instead of shown (a modal box would stop the test).
class RecordingServices : public QtPlatformServices {
public:
    using QtPlatformServices::QtPlatformServices;
    // Also notes the terminals' watch folders left while the box shows: a program killed then
    // would leave them behind.
    void showMessage(const QString& text) override
    {
        messages << text;
        foldersAtMessage << QDir(QDir::tempPath()).entryList({QStringLiteral("quarnelbox-terminal-*")}, QDir::Dirs);
    }
    bool showErrorBox(const QString&, const QString& text) override
    {
        messages << text;
        return true;
    }
    QStringList messages;
    QStringList foldersAtMessage;
};

bool writeBytes(const QByteArray& path, const QByteArray& content, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray readBytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

bool exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

QByteArray standInTool()
{
    QFile file(QStringLiteral(QUARNEL_STANDIN_TOOL));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder at `folder` (made here) whose checksum tool is the stand-in.
bool stageProgramFolder(const QByteArray& folder)
{
    return ::mkdir(folder.constData(), 0755) == 0 && ::mkdir((folder + "/console").constData(), 0755) == 0
        && writeBytes(folder + "/" + checksumTool(), standInTool(), 0755);
}

// Someone else's checksum tool: it leaves a marker when it runs.
bool plantForeignTool(const QByteArray& folder, const QByteArray& marker)
{
    return ::mkdir((folder + "/console").constData(), 0755) == 0
        && writeBytes(folder + "/" + checksumTool(), "#!/bin/sh\n: > '" + marker + "'\n", 0755);
}

// The name kinds a file system may hold.
void addNameRows()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9");
    QTest::newRow("invalid UTF-8 sequence") << QByteArray("x\xc3\x28y\xed\xa0\x80z\xff");
    QTest::newRow("valid non-ASCII UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe5\x90\x8d");
    QTest::newRow("plain ASCII") << QByteArray("plain name");
}

}  // namespace

class TestToolStart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolComesFromProgramFolder_data();
    void toolComesFromProgramFolder();
    void firstArgumentReachesTool_data();
    void firstArgumentReachesTool();
    void configuredSkinApplies_data();
    void configuredSkinApplies();
    void programFolderNameInTerminal_data();
    void programFolderNameInTerminal();
    void removedCurrentFolderInTerminal();
    void terminalThatDoesNotStartTheTool_data();
    void terminalThatDoesNotStartTheTool();

private:
    QByteArray base() const { return fileNameToBytes(temp_->path()); }
    // Builds the window on the real services with `programFolder`, shows the Checksum panel and
    // presses "File Checksum"; returns the stand-in's record split into its fields.
    QList<QByteArray> pressFileChecksum(const QByteArray& programFolder, const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> temp_;
    QByteArray record_;
    QByteArray savedCwd_;
    QStringList messages_;
};

void TestToolStart::init()
{
    char* cwd = ::getcwd(nullptr, 0);
    savedCwd_ = cwd;
    std::free(cwd);
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    record_ = base() + "/record";
    qputenv("QUARNEL_STANDIN_RECORD", record_);
    messages_.clear();
}

void TestToolStart::cleanup()
{
    QCOMPARE(::chdir(savedCwd_.constData()), 0);
    restoreTestEnvironment();  // PATH, DISPLAY, TMPDIR, the stand-in's record
    // QTemporaryDir cannot remove names that are not UTF-8; std::filesystem takes bytes.
    std::error_code ignored;
    std::filesystem::remove_all(base().toStdString(), ignored);
    temp_.reset();
}

QList<QByteArray> TestToolStart::pressFileChecksum(const QByteArray& programFolder,
                                                   const QStringList& arguments)
{
    RecordingServices services(nullptr, fileNameFromBytes(programFolder));
    MainWindow form(services, arguments);
    form.setStopProgram([] {});
    QTest::mouseClick(controls(form).ImageButtonChecksumApp, Qt::LeftButton);
    QTest::mouseClick(controls(form).ButtonChecksumF, Qt::LeftButton);
    messages_ = services.messages;
    if (!messages_.isEmpty())
        return {};
    // The tool runs detached; its record is its last act but one.
    QDeadlineTimer deadline(10000);
    while (!exists(record_) && !deadline.hasExpired())
        QTest::qWait(20);
    QByteArray record = readBytes(record_);
    if (record.endsWith('\0'))
        record.chop(1);
    return record.split('\0');  // session, parent, working folder, argv...
}

void TestToolStart::toolComesFromProgramFolder_data()
{
    QTest::addColumn<QString>("current");  // "program", "planted" or "plain"
    QTest::newRow("program folder") << QStringLiteral("program");
    QTest::newRow("another folder with a planted console/") << QStringLiteral("planted");
    QTest::newRow("a folder without console/") << QStringLiteral("plain");
}

// Whatever the current folder holds, the tool of the program folder runs, in the current folder.
void TestToolStart::toolComesFromProgramFolder()
{
    QFETCH(QString, current);
    const QByteArray program = base() + "/program";
    QVERIFY(stageProgramFolder(program));
    const QByteArray other = base() + "/other";
    QCOMPARE(::mkdir(other.constData(), 0755), 0);
    const QByteArray marker = base() + "/planted-tool-ran";
    if (current == QStringLiteral("planted"))
        QVERIFY(plantForeignTool(other, marker));
    const QByteArray cwd = current == QStringLiteral("program") ? program : other;
    QCOMPARE(::chdir(cwd.constData()), 0);

    const QList<QByteArray> record =
        pressFileChecksum(program, {QStringLiteral("/data/video.avi")});
    QCOMPARE(messages_, QStringList());
    QCOMPARE(record.mid(2), (QList<QByteArray>{cwd, checksumTool(), "/data/video.avi", "N"}));
    // One launch starts one program, and the record is the program folder's tool's: a planted tool
    // could only have run instead of it.
    QVERIFY(!exists(marker));
}

void TestToolStart::firstArgumentReachesTool_data()
{
    addNameRows();
}

// A first argument on the command line reaches the tool byte for byte.
void TestToolStart::firstArgumentReachesTool()
{
    QFETCH(QByteArray, name);
    const QByteArray program = base() + "/program";
    QVERIFY(stageProgramFolder(program));
    QCOMPARE(::chdir(base().constData()), 0);
    const QByteArray input = base() + "/" + name + ".bin";
    QVERIFY(writeBytes(input, "abcde"));

    const char* const argv[] = {"quarnelbox", input.constData(), "ignored"};
    const QList<QByteArray> record = pressFileChecksum(program, programArguments(3, argv));
    QCOMPARE(messages_, QStringList());
    QCOMPARE(record.mid(2), (QList<QByteArray>{base(), checksumTool(), input, "N"}));
}

void TestToolStart::configuredSkinApplies_data()
{
    addNameRows();
}

// A configured skin path is opened byte for byte: skin.txt, skin.png and the button pictures.
void TestToolStart::configuredSkinApplies()
{
    QFETCH(QByteArray, name);
    const QByteArray skin = base() + "/" + name;
    QCOMPARE(::mkdir(skin.constData(), 0755), 0);
    const QDir sample(QStringLiteral(QUARNEL_SAMPLE_SKINS "/midnight"));
    for (const QString& file : sample.entryList(QDir::Files)) {
        QFile source(sample.filePath(file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(writeBytes(skin + "/" + file.toUtf8(), source.readAll()));
    }
    QCOMPARE(::chdir(base().constData()), 0);
    QVERIFY(writeBytes("quarnelbox", {}));  // the executable check passes here
    QVERIFY(writeBytes(kConfigFileName, skin + "/skin.txt\r\n"));

    RecordingServices services(nullptr, fileNameFromBytes(base()));
    MainWindow form(services, {});
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin: Midnight]"));
    QCOMPARE(fileNameToBytes(form.state().skin.directory), skin + "/");
    const QImage background(sample.filePath(QStringLiteral("skin.png")));
    QCOMPARE(controls(form).imgBackground->picture().toImage().convertToFormat(QImage::Format_RGB888),
             background.convertToFormat(QImage::Format_RGB888));
    // A picture loaded on a click comes from the same folder.
    QTest::mouseClick(controls(form).ImageButtonJoinApp, Qt::LeftButton);
    const QImage pressed(sample.filePath(QStringLiteral("btn_2_click.png")));
    QCOMPARE(controls(form).ImageButtonJoinApp->picture().toImage().convertToFormat(QImage::Format_RGB888),
             pressed.convertToFormat(QImage::Format_RGB888));
    QCOMPARE(services.messages, QStringList());
}

void TestToolStart::programFolderNameInTerminal_data()
{
    addNameRows();
}

// Started from its own folder, whatever that folder is called, the tool runs in a terminal: the
// terminal's script enters the folder and runs the tool by its full path.
void TestToolStart::programFolderNameInTerminal()
{
    QFETCH(QByteArray, name);
    const QByteArray program = base() + "/" + name;
    QVERIFY(stageProgramFolder(program));
    const QByteArray bin = base() + "/bin";
    QCOMPARE(::mkdir(bin.constData(), 0755), 0);
    // Runs what it is given, as "xterm -e program args..." would.
    QVERIFY(writeBytes(bin + "/xterm", "#!/bin/sh\nshift\nexec \"$@\" > /dev/null\n", 0755));
    qputenv("PATH", bin);
    qputenv("DISPLAY", ":77");
    QCOMPARE(::chdir(program.constData()), 0);

    const QList<QByteArray> record = pressFileChecksum(program, {QStringLiteral("in.bin")});
    QCOMPARE(messages_, QStringList());
    QCOMPARE(record.mid(2), (QList<QByteArray>{program, program + "/" + checksumTool(), "in.bin", "N"}));
}

// Started from a folder that is removed meanwhile: the terminal says so in one line (no complaint of
// the shell beside it) and the tool does not run.
void TestToolStart::removedCurrentFolderInTerminal()
{
    const QByteArray program = base() + "/program";
    QVERIFY(stageProgramFolder(program));
    const QByteArray bin = base() + "/bin";
    QCOMPARE(::mkdir(bin.constData(), 0755), 0);
    const QByteArray shown = base() + "/terminal-output";
    // Shows what the script writes by keeping it in a file.
    QVERIFY(writeBytes(bin + "/xterm",
                       "#!/bin/sh\nshift\n\"$@\" > '" + shown + ".part' 2>&1 < /dev/null\n"
                       "/bin/mv '" + shown + ".part' '" + shown + "'\n",
                       0755));
    qputenv("PATH", bin);
    qputenv("DISPLAY", ":77");
    const QByteArray gone = base() + "/gone";
    QCOMPARE(::mkdir(gone.constData(), 0755), 0);
    QCOMPARE(::chdir(gone.constData()), 0);
    QCOMPARE(::rmdir(gone.constData()), 0);

    RecordingServices services(nullptr, fileNameFromBytes(program));
    MainWindow form(services, {QStringLiteral("/data/in.bin")});
    QTest::mouseClick(controls(form).ImageButtonChecksumApp, Qt::LeftButton);
    QTest::mouseClick(controls(form).ButtonChecksumF, Qt::LeftButton);
    QCOMPARE(services.messages, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(exists(shown), 10000);
    QCOMPARE(readBytes(shown),
             QByteArray("\x1b]0;sumtally: in.bin\x07\n" + checksumTool()
                        + " was not started: cannot enter the working folder (unknown). "
                          "Press Enter to close this window. "));
    QVERIFY(!exists(record_));
}

void TestToolStart::terminalThatDoesNotStartTheTool_data()
{
    QTest::addColumn<QByteArray>("terminal");  // the fake xterm's script; empty: no terminal at all
    QTest::addColumn<QString>("message");      // what the box says, less its tool and terminal
    QTest::newRow("no terminal found")
        << QByteArray() << "No terminal found to run $TOOL in; looked for x-terminal-emulator, xterm, ";
    QTest::newRow("cannot open its window")
        << QByteArray("echo \"xterm: Xt error: Can't open display: :77\" >&2\nexit 1\n")
        << "The terminal $TERM ended without starting $TOOL (exit status 1):\n\n"
           "xterm: Xt error: Can't open display: :77";
    QTest::newRow("ends well but never starts it")
        << QByteArray("exit 0\n") << "The terminal $TERM ended without starting $TOOL.";
}

// The user always learns when the tool did not start in a window: no terminal, or one that ends
// at once without running it, is reported in a message box (a terminal's own failure a moment
// after the start); either way the status line no longer says " Starting..." once the box shows.
void TestToolStart::terminalThatDoesNotStartTheTool()
{
    QFETCH(QByteArray, terminal);
    QFETCH(QString, message);
    const QByteArray program = base() + "/program";
    QVERIFY(stageProgramFolder(program));
    const QByteArray bin = base() + "/bin";
    QCOMPARE(::mkdir(bin.constData(), 0755), 0);
    if (!terminal.isEmpty())
        QVERIFY(writeBytes(bin + "/xterm", "#!/bin/sh\n" + terminal, 0755));
    qputenv("PATH", bin);
    qputenv("DISPLAY", ":77");
    QCOMPARE(::chdir(base().constData()), 0);
    const QByteArray tmp = base() + "/tmp";
    QCOMPARE(::mkdir(tmp.constData(), 0700), 0);
    qputenv("TMPDIR", tmp);

    RecordingServices services(nullptr, fileNameFromBytes(program), std::chrono::milliseconds(300));
    MainWindow form(services, {QStringLiteral("/data/in.bin")});
    form.setStopProgram([] {});
    QTest::mouseClick(controls(form).ImageButtonChecksumApp, Qt::LeftButton);
    QTest::mouseClick(controls(form).ButtonChecksumF, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(services.messages.size(), 1, 10000);
    const QString expected = QString(message)
                                 .replace(QStringLiteral("$TOOL"), QString::fromUtf8(checksumTool()))
                                 .replace(QStringLiteral("$TERM"), fileNameFromBytes(bin + "/xterm"));
    QVERIFY2(services.messages.first().startsWith(expected), qPrintable(services.messages.first()));
    QCOMPARE(controls(form).status_label->text(), QString());
    QCOMPARE(services.foldersAtMessage, QStringList());
    QVERIFY(!exists(record_));
}

QTEST_MAIN(TestToolStart)
#include "tst_tool_start.moc"
