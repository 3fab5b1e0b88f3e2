// The Windows launcher: CreateProcessW with the composed text starts the tool from the program's
// own folder, in the current folder, and the tool's own parse of the UTF-16 command line gives
// exactly the words composed beside the text.
#include "operations/command_composition.h"
#include "paths/file_name_bytes.h"
#include "platform/console_launcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <windows.h>

using namespace quarnel;

class TestConsoleLauncherWin : public QObject {
    Q_OBJECT

private slots:
    void init();
    void toolGetsTheComposedWords_data();
    void toolGetsTheComposedWords();
    void missingToolIsAnError();

private:
    // Waits for the stand-in's record: its file, its folder, then its argv.
    QStringList waitForRecord();
    QString programFolder() const { return QDir::toNativeSeparators(program_->path()); }

    // Fresh folders for every case: an earlier case's tool may still be running, and a running
    // program's file can be neither replaced nor removed on Windows.
    std::unique_ptr<QTemporaryDir> program_;  // holds console\<tool>.exe
    std::unique_ptr<QTemporaryDir> current_;  // the current folder; a planted console\ of its own
    QString record_;
};

void TestConsoleLauncherWin::init()
{
    QDir::setCurrent(QDir::tempPath());  // so the last case's current folder can go
    program_ = std::make_unique<QTemporaryDir>();
    current_ = std::make_unique<QTemporaryDir>();
    QVERIFY(program_->isValid() && current_->isValid());
    for (const QString& root : {program_->path(), current_->path()}) {
        QVERIFY(QDir(root).mkpath(QStringLiteral("console")));
        for (const ConsoleToolRow& tool : kConsoleTools)
            QVERIFY(QFile::copy(QStringLiteral(QUARNEL_STANDIN_TOOL),
                                root + QLatin1Char('/') + consoleToolPath(tool.tool, posixProfile()) + QStringLiteral(".exe")));
    }
    QVERIFY(QDir::setCurrent(current_->path()));
    record_ = QDir::toNativeSeparators(QDir::temp().filePath(QStringLiteral("standin-%1.rec").arg(QTest::currentDataTag())));
    QFile::remove(record_);
    qputenv("QUARNEL_STANDIN_RECORD", record_.toUtf8());
}

QStringList TestConsoleLauncherWin::waitForRecord()
{
    // The record can exist and still refuse to open for a moment: the stand-in's rename holds
    // the file with delete access until it closes it, and QFile does not share delete access.
    QDeadlineTimer deadline(20000);
    QFile file(record_);
    while (!file.open(QIODevice::ReadOnly) && !deadline.hasExpired())
        QTest::qWait(50);
    if (!file.isOpen())
        return {};
    QStringList fields;
    for (const QByteArray& field : file.readAll().split('\0'))
        fields << QString::fromUtf8(field);
    fields.removeLast();  // after the last NUL
    return fields;
}

void TestConsoleLauncherWin::toolGetsTheComposedWords_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("other");
    QTest::newRow("checksum, blanks") << int(Tool::Checksum) << "C:/my data/a b.bin" << "";
    QTest::newRow("checksum, beyond the ANSI code page") << int(Tool::Checksum) << "Größe 日本 ✓.bin" << "";
    QTest::newRow("split, leading dash and shell characters")
        << int(Tool::Split) << "-x & y | z ^ %PATH%.bin" << "";
    QTest::newRow("join") << int(Tool::Join) << "D:\\backup\\film.avi.001" << "";
    QTest::newRow("compare") << int(Tool::Compare) << "a.bin" << "\\\\server\\share\\b c.bin";
}

void TestConsoleLauncherWin::toolGetsTheComposedWords()
{
    QFETCH(int, tool);
    QFETCH(QString, input);
    QFETCH(QString, other);
    const FieldTexts fields{input, other, QString(), QString(), QStringLiteral("1")};
    const OptionValues options{QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("M")};
    const CommandLine command = composeCommandLines(fields, options, windowsProfile()).of(Tool(tool));

    QCOMPARE(startInOwnConsole(command, programFolder()).error, 0);
    const QStringList record = waitForRecord();
    QVERIFY2(record.size() >= 2, "the tool did not run");
    // The program folder's tool ran, not the one planted in the current folder.
    QCOMPARE(record[0], QDir::toNativeSeparators(program_->path()) + QLatin1Char('\\') + command.words.first());
    QCOMPARE(record[1], QDir::toNativeSeparators(current_->path()));
    QCOMPARE(record.mid(3), command.words.mid(1));
}

void TestConsoleLauncherWin::missingToolIsAnError()
{
    QVERIFY(QDir(program_->path() + QStringLiteral("/console")).removeRecursively());
    const CommandLine command =
        composeCommandLines({QStringLiteral("a.bin"), {}, {}, {}, QStringLiteral("1")}, {}, windowsProfile())
            .of(Tool::Checksum);
    const int error = startInOwnConsole(command, programFolder()).error;
    QVERIFY2(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND, qPrintable(QString::number(error)));
}

QTEST_GUILESS_MAIN(TestConsoleLauncherWin)
#include "tst_console_launcher_win.moc"
