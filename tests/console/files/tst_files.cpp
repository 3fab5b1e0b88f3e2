// The plain functions of console/files and console/outputs: paths and device names, the names a
// checksum file gives, UTF-16 names, and the file handling under the console tools (the rules
// every output follows, outputs put in place all or nothing, inputs that change while read).
#include "console/checksum_file/split_set.h"
#include "console/cli/errors.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/files/wide_path.h"
#include "console/outputs/output_plan.h"
#include "console/outputs/safe_output.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_error.h"

#include <QtTest>

#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quarnel;

namespace {

// Stdin is not a terminal while this lives: a question is answered "not replaced".
class NoTerminalOnStdin {
public:
#ifdef _WIN32
    NoTerminalOnStdin()
        : saved_(GetStdHandle(STD_INPUT_HANDLE)),
          nul_(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr))
    {
        SetStdHandle(STD_INPUT_HANDLE, nul_);
    }
    ~NoTerminalOnStdin()
    {
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(nul_);
    }

private:
    HANDLE saved_, nul_;
#else
    NoTerminalOnStdin() : saved_(dup(0))
    {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        close(devNull);
    }
    ~NoTerminalOnStdin()
    {
        dup2(saved_, 0);
        close(saved_);
    }

private:
    int saved_;
#endif
};

// Makes `link` another name of the file `target`; false where the system cannot.
bool make_link(const char *kind, const char *target, const char *link)
{
#ifdef _WIN32
    if (std::string_view(kind) == "hard link")
        return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QString(link).utf16()),
                               reinterpret_cast<const wchar_t *>(QString(target).utf16()), nullptr);
    return false;
#else
    return std::string_view(kind) == "hard link" ? ::link(target, link) == 0
                                                 : ::symlink(target, link) == 0;
#endif
}

} // namespace

class TstFiles : public QObject {
    Q_OBJECT
private slots:
    void relativeNames_data();
    void relativeNames();
    void deviceNames_data();
    void deviceNames();
    void pathParts_data();
    void pathParts();
    void utf16Conversions_data();
    void utf16Conversions();
    void yesAnswers_data();
    void yesAnswers();
    void outputRules_data();
    void outputRules();
    void commitIsAllOrNothing_data();
    void commitIsAllOrNothing();
    void inputChangedWhileRead();
    void unusableInputs_data();
    void unusableInputs();
};

void TstFiles::relativeNames_data()
{
    // How a checksum file at `from` names the file `target`; the folder holds in/v.avi, out/ and
    // the link "link" to out/.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("same folder") << "in/v.avi" << "in/v.avi.checksum" << "v.avi";
    QTest::newRow("other folder") << "in/v.avi" << "out/x.check" << "../in/v.avi";
    QTest::newRow("sub folder") << "in/v.avi" << "x.check" << "in/v.avi";
    QTest::newRow("absolute paths") << "<dir>/in/v.avi" << "<dir>/out/x.check" << "../in/v.avi";
#ifndef _WIN32
    QTest::newRow("through a link") << "in/v.avi" << "link/x.check" << "../in/v.avi";
#else
    // "<long>": the folder in the long-path form, "\\?\C:\...".
    QTest::newRow("long-path form") << "<long>\\in\\v.avi" << "<long>\\in\\dq.sum" << "v.avi";
#endif
}

void TstFiles::relativeNames()
{
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    QVERIFY(QDir().mkpath("in"));
    QVERIFY(QDir().mkpath("out"));
    write_file("in/v.avi", "abc");
#ifndef _WIN32
    QVERIFY(QFile::link("out", "link"));
#endif
    const QString longForm = "\\\\?\\" + QDir::toNativeSeparators(dir.path());
    const InputFile in(QFile::encodeName(target.replace("<dir>", dir.path()).replace("<long>", longForm)).toStdString());
    const std::string fromFile =
        QFile::encodeName(from.replace("<dir>", dir.path()).replace("<long>", longForm)).toStdString();
    QCOMPARE(QString::fromStdString(name_from_folder_of(in, fromFile)), expected);
    // The name leads to the file from the checksum file's folder.
    QCOMPARE(look_up(folder_part(fromFile) + name_from_folder_of(in, fromFile)).id, in.id());
}

void TstFiles::deviceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device"); // by the rules of Windows
    for (const char *name : {"NUL", "nul", "CON", "AUX", "PRN", "COM1", "com9", "LPT1", "CONOUT$",
                             "conin$", "COM1.txt", "nul.check", "NUL .bin", "LPT3.tar.gz",
                             "COM\xc2\xb9"})
        QTest::newRow(name) << QString::fromUtf8(name) << true;
    for (const char *name : {"NULL", "nul_", "COM", "COM0", "COM10", "LPT", "CONS", "x.NUL", "NU",
                             "CON$", "AUX1", "a.bin"})
        QTest::newRow(name) << QString::fromUtf8(name) << false;
}

void TstFiles::deviceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, device);
    QCOMPARE(is_windows_device_name(name.toStdString()), device);
    // On POSIX these are names like any other.
#ifdef _WIN32
    QCOMPARE(is_device_name("some folder\\" + name.toStdString()), device);
#else
    QCOMPARE(is_device_name("some folder/" + name.toStdString()), false);
#endif
}

void TstFiles::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("rooted");
    QTest::newRow("bare name") << "v.avi" << "" << false;
    QTest::newRow("relative") << "d e/v.avi" << "d e/" << false;
    QTest::newRow("absolute") << "/d/v.avi" << "/d/" << true;
#ifdef _WIN32
    QTest::newRow("backslashes") << "C:\\d\\v.avi" << "C:\\d\\" << true;
    QTest::newRow("both separators") << "d/e\\v.avi" << "d/e\\" << false;
    QTest::newRow("drive-relative") << "C:v.avi" << "C:" << true;
    QTest::newRow("server share") << "\\\\srv\\s\\v.avi" << "\\\\srv\\s\\" << true;
#else
    // Only "/" separates here: "\\" and ":" are ordinary name characters.
    QTest::newRow("backslash in a name") << "d/a\\b.avi" << "d/" << false;
    QTest::newRow("colon in a name") << "C:v.avi" << "" << false;
#endif
}

void TstFiles::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, rooted);
    const std::string p = path.toStdString();
    QCOMPARE(QString::fromStdString(folder_part(p)), folder);
    QCOMPARE(QString::fromStdString(folder_part(p) + file_name_part(p)), path);
    QCOMPARE(is_rooted(p), rooted);
    QVERIFY(ends_with_001(p + ".001"));
    QVERIFY(!ends_with_001(folder_part(p) + ".001"));
    // Checksum files name folders with "/" on every system; elsewhere the name stays as it is.
#ifdef _WIN32
    QCOMPARE(QString::fromStdString(portable_name(p)), QString(path).replace('\\', '/'));
#else
    QCOMPARE(portable_name(p), p);
#endif
}

void TstFiles::utf16Conversions_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("utf16"); // what Qt makes of the same text
    QTest::newRow("ASCII") << QByteArray("plain name.bin") << "plain name.bin";
    QTest::newRow("Latin and CJK") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac")
                                   << QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac");
    QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x98\x80.txt")
                                     << QString::fromUtf8("\xf0\x9f\x98\x80.txt");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TstFiles::utf16Conversions()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, utf16);
    const std::u16string wide = utf8_to_utf16(utf8.toStdString());
    QCOMPARE(QString::fromStdU16String(wide), utf16);
    QCOMPARE(QByteArray::fromStdString(utf16_to_utf8(wide)), utf8);

    // Windows allows names with a lone surrogate: they go through UTF-8 and back unchanged.
    const std::u16string lone = u"a" + std::u16string(1, char16_t(0xd800)) + u"b";
    QCOMPARE(utf8_to_utf16(utf16_to_utf8(lone)), lone);
    // Bytes that are not UTF-8 become U+FFFD, each on its own, and the rest is kept.
    QCOMPARE(utf8_to_utf16("x\xff" + utf8.toStdString()), u"x\ufffd" + wide);
    QCOMPARE(utf8_to_utf16("\xe6\x97"), std::u16string(u"\ufffd\ufffd"));
    QCOMPARE(utf8_to_utf16("\xc0\xaf"), std::u16string(u"\ufffd\ufffd")); // overlong "/"
}

void TstFiles::yesAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("yes");
    for (const char *a : {"y", "Y", "yes", "YES", "Yes", "yEs", " y ", "yes\r"})
        QTest::newRow(a) << QByteArray(a) << true;
    for (const char *a : {"", "n", "no", "ye", "yes please", "j", "y y", "oui"})
        QTest::newRow(a) << QByteArray(a) << false;
}

void TstFiles::yesAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, yes);
    QCOMPARE(is_yes(answer.toStdString()), yes);
}

void TstFiles::outputRules_data()
{
    // The folder holds the input "in" (0640), a checksum file "sums" (0600) that is only
    // consulted, a folder "sub" and an old chunk "old.002"; "listed" is read if it exists.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("there");  // what stands at the target beforehand
    QTest::addColumn<QString>("stale");  // an old file of the set, removed once the output is in
    QTest::addColumn<int>("code");       // of the refusal, 0: prepared
    QTest::addColumn<QString>("says");   // the refusal; or what existing() lists
    QTest::newRow("new output") << "out" << "" << "" << 0 << "";
    QTest::newRow("the input by name") << "in" << "" << "" << int(kExitUsage) << "in: is the input itself";
    QTest::newRow("a hard link to the input") << "out" << "hard link" << "" << int(kExitUsage)
                                              << "out: is the input itself";
    QTest::newRow("a symbolic link to the input") << "out" << "symlink" << "" << int(kExitUsage)
                                                  << "out: is the input itself";
    QTest::newRow("the consulted file") << "sums" << "" << "" << int(kExitUsage)
                                        << "sums: is the checksum file";
    QTest::newRow("a name read, not there") << "listed" << "" << "" << int(kExitUsage)
                                            << "listed: is the checksum file";
    QTest::newRow("a folder") << "sub" << "" << "" << int(kExitOutput)
                              << "sub: is a folder; give a file name for the output";
    QTest::newRow("a name ending in /") << "out/" << "" << "" << int(kExitOutput) << "out/: is a folder";
    QTest::newRow("a name ending in /.") << "sub/." << "" << "" << int(kExitOutput) << "sub/.: is a folder";
    QTest::newRow("a name longer than a folder takes") << QString(256, 'n') << "" << "" << int(kExitOutput)
                                                       << QString(256, 'n') + ": ";
#ifdef _WIN32
    QTest::newRow("a device") << "nul.txt" << "" << "" << int(kExitOutput) << "nul.txt: is a device";
    QTest::newRow("a device in a folder") << "sub\\COM1" << "" << "" << int(kExitOutput)
                                          << "sub\\COM1: is a device";
    // With a ":" after it, as Windows takes it too (not a folder, as "C:" is).
    QTest::newRow("a device with a colon") << "aux:" << "" << "" << int(kExitOutput) << "aux:: is a device";
    // Windows reads these as a stream of the file before the ":": the input's own data, here.
    QTest::newRow("the input's data stream") << "in::$DATA" << "" << "" << int(kExitOutput)
                                             << "in::$DATA: is a stream of a file to Windows";
    QTest::newRow("a named stream in a folder") << "sub\\a:b" << "" << "" << int(kExitOutput)
                                                << "sub\\a:b: is a stream of a file to Windows";
    QTest::newRow("a drive and a stream") << "C:in:x" << "" << "" << int(kExitOutput)
                                          << "C:in:x: is a stream of a file to Windows";
#endif
    QTest::newRow("an existing file") << "out" << "file" << "" << 0 << "out";
    QTest::newRow("a dangling link") << "out" << "dangling link" << "" << 0 << "out";
    QTest::newRow("a stale file") << "out" << "" << "old.002" << 0 << "old.002";
    QTest::newRow("existing and stale") << "out" << "file" << "old.002" << 0 << "out, old.002";
    QTest::newRow("stale file is the input") << "out" << "" << "in" << int(kExitUsage)
                                             << "in: is the input itself";
    QTest::newRow("stale folder") << "out" << "" << "sub" << int(kExitOutput) << "sub: is a folder";
}

// The rules of every tool's outputs, in one place: refusals, what needs a yes, the permissions.
void TstFiles::outputRules()
{
    QFETCH(QString, target);
    QFETCH(QString, there);
    QFETCH(QString, stale);
    QFETCH(int, code);
    QFETCH(QString, says);
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    const NoTerminalOnStdin noTerminal;
#ifndef _WIN32
    const mode_t savedUmask = umask(022);
    auto restoreUmask = qScopeGuard([&] { umask(savedUmask); });
#endif

    write_file("in", "input");
    write_file("sums", "sums");
#ifndef _WIN32
    QVERIFY(chmod("in", 0640) == 0);
    QVERIFY(chmod("sums", 0600) == 0);
#endif
    write_file("old.002", "old chunk");
    QVERIFY(QDir().mkdir("sub"));
    if (there == "file") {
        write_file(target, "old");
    } else if (!there.isEmpty()) {
#ifdef _WIN32
        if (there != "hard link")
            QSKIP("symbolic links need a privilege on Windows");
#endif
        QVERIFY(make_link(there == "hard link" ? "hard link" : "symlink",
                          there == "dangling link" ? "nowhere" : "in", "out"));
    }
    const InputFile in("in"), sums("sums");
    const std::vector<KeptInput> inputs{source_input(in, "is the input itself"),
                                        {"sums", sums.id(), "is the checksum file"},
                                        {"listed", std::nullopt, "is the checksum file"}};
    std::vector<std::string> staleFiles;
    if (!stale.isEmpty())
        staleFiles.push_back(stale.toStdString());
    const QStringList before = entries(".");

    std::unique_ptr<OutputPlan> plan;
    const auto [got, message] = error_of([&] {
        plan = std::make_unique<OutputPlan>(std::vector{target.toStdString()}, staleFiles, inputs);
    });
    QCOMPARE(got, code);
    if (code != 0) {
        QVERIFY2(message.startsWith(says), qPrintable(message));
        QCOMPARE(entries("."), before);
        return;
    }
    QStringList existing;
    for (const std::string &e : plan->existing())
        existing << QString::fromStdString(e);
    QCOMPARE(existing.join(", "), says);
#ifndef _WIN32
    QCOMPARE(int(output_mode(inputs)), 0640); // as the input allows; the consulted file does not count
#endif

    const auto [asked, answer] = error_of([&] { plan->confirm("tool"); });
    QCOMPARE(asked, existing.isEmpty() ? 0 : int(kExitNotReplaced));
    if (!existing.isEmpty())
        QVERIFY2(answer.contains("not replaced without a yes on the console (no terminal to ask)"),
                 qPrintable(answer));
    // Without a yes an output never takes an old file's place.
    const auto [committed, why] = error_of([&] {
        const std::unique_ptr<TempOutput> out = plan->create(target.toStdString());
        write_all(out->fd(), "out", "new");
        out->commit();
    });
    if (there.isEmpty()) {
        QCOMPARE(committed, 0);
        QCOMPARE(read_file(target), QByteArray("new"));
#ifndef _WIN32
        QCOMPARE(mode_of(target), 0640);
#endif
    } else {
        QCOMPARE(committed, int(kExitNotReplaced));
        QVERIFY2(why.contains("appeared while working"), qPrintable(why));
        QCOMPARE(entries("."), before);
    }
}

void TstFiles::commitIsAllOrNothing_data()
{
    QTest::addColumn<QString>("old");     // an entry there before, which may be replaced
    QTest::addColumn<QString>("appears"); // an entry that appears while working
    QTest::addColumn<int>("code");
    QTest::newRow("all new") << "" << "" << 0;
    QTest::newRow("old one replaced") << "a" << "" << 0;
    QTest::newRow("old entry replaced") << "c" << "" << 0;
    QTest::newRow("foreign file appears at the last") << "" << "c" << int(kExitNotReplaced);
    QTest::newRow("foreign file appears, old one restored") << "a" << "c" << int(kExitNotReplaced);
    QTest::newRow("foreign file at the first") << "" << "a" << int(kExitNotReplaced);
}

void TstFiles::commitIsAllOrNothing()
{
    QFETCH(QString, old);
    QFETCH(QString, appears);
    QFETCH(int, code);
    QTemporaryDir dir;
    if (!old.isEmpty())
        write_file(dir.filePath(old), "old");
    std::vector<std::unique_ptr<TempOutput>> outs;
    std::vector<TempOutput *> order;
    for (const char *name : {"a", "b", "c"}) {
        outs.push_back(std::make_unique<TempOutput>(path_of(dir, name), 0644, old == name));
        write_all(outs.back()->fd(), name, std::string("new ") + name);
        order.push_back(outs.back().get());
    }
    outs[1]->close_file(); // one named, two still unnamed
    if (!appears.isEmpty())
        write_file(dir.filePath(appears), "foreign");

    const auto [got, message] = error_of([&] { commit_set(order, {}); });
    outs.clear();
    QCOMPARE(got, code);
    QStringList expected;
    if (code == 0) {
        expected = QStringList{"a", "b", "c"};
        for (const char *name : {"a", "b", "c"})
            QCOMPARE(read_file(dir.filePath(name)), QByteArray("new ") + name);
    } else {
        QVERIFY2(message.contains(appears + ": appeared while working"), qPrintable(message));
        if (!old.isEmpty()) {
            expected << old;
            QCOMPARE(read_file(dir.filePath(old)), QByteArray("old"));
        }
        expected << appears;
        QCOMPARE(read_file(dir.filePath(appears)), QByteArray("foreign"));
    }
    expected.sort();
    expected.removeDuplicates();
    QCOMPARE(entries(dir.path()), expected); // no temporary file either
}

void TstFiles::inputChangedWhileRead()
{
    QTemporaryDir dir;
    write_file(dir.filePath("in"), "0123456789");
    const InputFile in(path_of(dir, "in"));
    QCOMPARE(error_of([&] { in.check_unchanged(); }).first, 0);
#ifdef _WIN32
    // Here an open input refuses writers outright: nothing can change it while it is read.
    QFile writer(dir.filePath("in"));
    QVERIFY(!writer.open(QIODevice::ReadWrite));
    QVERIFY(writer.open(QIODevice::ReadOnly)); // readers are welcome
    QCOMPARE(error_of([&] { in.check_unchanged(); }).first, 0);
    return;
#endif
    {
        QFile f(dir.filePath("in")); // rewritten in place: same size
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write("X"), 1);
    }
    const auto [code, message] = error_of([&] { in.check_unchanged(); });
    QCOMPARE(code, int(kExitInput));
    QVERIFY2(message.endsWith("in: changed while being read"), qPrintable(message));
}

void TstFiles::unusableInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // the start of what follows "NAME: "; empty: the system's
    QTest::newRow("missing") << "no such file" << "";
    QTest::newRow("in a missing folder") << "no such folder/x" << "";
    QTest::newRow("a folder") << "sub" << "is a folder, not a file";
#ifdef _WIN32
    // Refused by its name, before it is opened (opening COM1 could wait for ever).
    QTest::newRow("a device") << "NUL" << "is a device, not a file";
    QTest::newRow("a device with an extension") << "com1.txt" << "is a device, not a file";
#else
    QTest::newRow("a device") << "/dev/null" << "is not a regular file";
#endif
}

// Each refusal is one line, "NAME: reason", whichever system gave the reason.
void TstFiles::unusableInputs()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    QVERIFY(QDir().mkdir("sub"));
    const auto [code, message] = error_of([&] { InputFile in(name.toStdString()); });
    QCOMPARE(code, int(kExitInput));
    QVERIFY2(message.startsWith(name + ": "), qPrintable(message));
    const QString said = message.mid(name.size() + 2);
    QVERIFY2(said.size() > 3 && !said.contains('\n') && !said.contains('\r') &&
                 !said.endsWith(' ') && !said.endsWith('.'),
             qPrintable(message));
    if (!reason.isEmpty())
        QCOMPARE(said, reason);
}

QTEST_GUILESS_MAIN(TstFiles)
#include "tst_files.moc"
