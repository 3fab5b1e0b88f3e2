// The strong digests beside the sums, run as a user would: damage that leaves the sums alone is
// still caught by the join, --check and the comparison; a split's checksum file is checked by
// coreutils' own sha256sum; the checksum files of common tools are read by --check; files
// written before the digests still join.
#include "console/checksum_file/facts.h"
#include "tests/console/reference_sums.h"
#include "tests/console/split_sets.h"
#include "tests/console/staged_tools.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_runner.h"

#include <QtTest>

#include <functional>
#include <random>

namespace {

// Random bytes kept in 2..253, so that adding or taking one or two never wraps.
QByteArray random_mid_bytes(qsizetype n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(2 + rng() % 252);
    return b;
}

// Damage that keeps the size, Adler-32 and Fletcher-32: +1 at offsets 0 and 515, -1 at 1 and 514.
QByteArray sums_keeping_damage(QByteArray b)
{
    b[0] = char(b[0] + 1);
    b[515] = char(b[515] + 1);
    b[1] = char(b[1] - 1);
    b[514] = char(b[514] - 1);
    return b;
}

bool same_sums(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && reference_adler32(a) == reference_adler32(b) &&
           reference_fletcher32(a) == reference_fletcher32(b);
}

QByteArray sha256_hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A program of the system (coreutils), by its full path.
QString system_tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is missing: the tests need coreutils", qPrintable(name));
    return path;
}

// The lines of `out` that name `name`, for messages.
QByteArray line_of(const QByteArray &out, const QByteArray &start)
{
    for (const QByteArray &l : out.split('\n'))
        if (l.startsWith(start))
            return l;
    return "<no line starting with " + start + ">";
}

} // namespace

class TstDigestsTools : public QObject {
    Q_OBJECT

private slots:
    void damageKeepingTheSumsFails_data();
    void damageKeepingTheSumsFails();
    void joinHoldsTheChunksAgainstTheWholeDigest();
    void compareByChecksumsSeesTheDigest();
    void coreutilsChecksASplitsSet();
    void earlierChecksumFilesStillWork_data();
    void earlierChecksumFilesStillWork();
    void checkReadsOtherToolsFiles_data();
    void checkReadsOtherToolsFiles();
    void checkSideBySideReportsInOrder();
    void checkRefusesUnusableLines_data();
    void checkRefusesUnusableLines();
    void sumtallyGivesTheSha256();
    void lowMemoryNeverCrashes();
};

void TstDigestsTools::damageKeepingTheSumsFails_data()
{
    QTest::addColumn<bool>("join");
    QTest::newRow("join") << true;
    QTest::newRow("--check") << false;
}

// The four bytes: the seed's facts cannot see them, the SHA-256 line does.
void TstDigestsTools::damageKeepingTheSumsFails()
{
    QFETCH(bool, join);
    QTemporaryDir dir;
    const QString input = dir.filePath("v.bin");
    QVERIFY(make_set(dir.path(), input, random_mid_bytes(3 * 4096 + 100, 24), "4", "K", "Y"));
    const QString second = input + ".002";
    const QByteArray good = read_file(second);
    const QByteArray damaged = sums_keeping_damage(good);
    QVERIFY(damaged != good);
    QVERIFY2(same_sums(good, damaged), "the damage no longer keeps the sums: the test proves nothing");
    write_file(second, damaged);

    if (join) {
        const QString output = dir.filePath("joined.bin");
        const ToolRun r = run_tool(kSplitJoin, {input + ".001", output});
        QCOMPARE(r.exitCode, 5);
        QVERIFY2(r.err.contains("v.bin.002 (changed)"), r.err.constData());
        QVERIFY(!QFile::exists(output));
        QCOMPARE(entries(dir.path()).size(), 6); // the input, four chunks, the checksum file
    } else {
        const ToolRun r = run_tool(kChecksum, {"--check", input + ".checksum"});
        QCOMPARE(r.exitCode, 5);
        const QByteArray line = line_of(r.out, "v.bin.002: ");
        QVERIFY2(line.startsWith("v.bin.002: FAILED (SHA256 " + sha256_hex(damaged) + ", listed " +
                                 sha256_hex(good)),
                 line.constData());
        QVERIFY2(r.out.contains("v.bin.001: OK\n") && r.out.contains("v.bin: OK\n"), r.out.constData());
    }
}

// The chunks read in order are held against the whole file's SHA-256 before anything is written:
// a listed digest that the chunks do not give fails the join, leaving nothing.
void TstDigestsTools::joinHoldsTheChunksAgainstTheWholeDigest()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("w.bin");
    const QByteArray data = random_mid_bytes(3 * 1048576 + 7, 9);
    QVERIFY(make_set(dir.path(), input, data, "1", "M", "Y"));
    const QString sums = input + ".checksum";
    QByteArray text = read_file(sums);
    const QByteArray digest = sha256_hex(data);
    QVERIFY(text.contains("SHA256 (w.bin) = " + digest + "\n"));
    const ToolRun good = run_tool(kSplitJoin, {input + ".001", dir.filePath("good.bin")});
    QVERIFY2(good.exitCode == 0, good.err.constData());
    QCOMPARE(read_file(dir.filePath("good.bin")), data);

    text.replace("SHA256 (w.bin) = " + digest, "SHA256 (w.bin) = " + sha256_hex("other"));
    write_file(sums, text);
    const QStringList before = entries(dir.path());
    const ToolRun bad = run_tool(kSplitJoin, {input + ".001", dir.filePath("bad.bin")});
    QCOMPARE(bad.exitCode, 5);
    QVERIFY2(bad.err.contains("the chunks joined do not match the whole file's digests in"), bad.err.constData());
    QCOMPARE(entries(dir.path()), before);
}

// +1, -1, -1, +1 at bytes 0, 2, 4 and 6 leaves size and sums equal; the report says they differ
// and names each digest it compared.
void TstDigestsTools::compareByChecksumsSeesTheDigest()
{
    QTemporaryDir dir;
    const QByteArray a = random_mid_bytes(1000, 7);
    QByteArray b = a;
    b[0] = char(b[0] + 1);
    b[2] = char(b[2] - 1);
    b[4] = char(b[4] - 1);
    b[6] = char(b[6] + 1);
    QVERIFY2(same_sums(a, b), "the change no longer keeps the sums: the test proves nothing");
    write_file(dir.filePath("a"), a);
    write_file(dir.filePath("b"), b);
    const ToolRun r = run_tool(kCompare, {dir.filePath("a"), dir.filePath("b"), "N", "N"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains("SHA256:     " + sha256_hex(a) + " first, " + sha256_hex(b) + " second\n"),
             r.out.constData());
    QVERIFY2(r.out.contains("ADLER32:    ") && r.out.contains("FLETCHER32: "), r.out.constData());
    QVERIFY2(r.out.endsWith("result: the files differ\n"), r.out.constData());

    const ToolRun same = run_tool(kCompare, {dir.filePath("a"), dir.filePath("a"), "N", "N"});
    QCOMPARE(same.exitCode, 0);
}

// A receiver without Quarnelbox: sha256sum checks the chunks as they come (the whole file is not
// there yet), and after joining them with cat, the whole file too. Damage is seen by it as well.
void TstDigestsTools::coreutilsChecksASplitsSet()
{
    QTemporaryDir dir;
    const QString sent = dir.filePath("sent");
    const QString got = dir.filePath("got");
    QVERIFY(QDir().mkpath(sent) && QDir().mkpath(got));
    const QByteArray data = random_mid_bytes(2 * 1048576 + 12345, 3);
    QVERIFY(make_set(sent, "movie.mkv", data, "1", "M", "Y"));
    for (const QString &name : {"movie.mkv.001", "movie.mkv.002", "movie.mkv.003", "movie.mkv.checksum"})
        QVERIFY(QFile::copy(sent + "/" + name, got + "/" + name));
    const QString sha256sum = system_tool("sha256sum");

    const ToolRun chunks = run_tool(sha256sum, {"-c", "--ignore-missing", "movie.mkv.checksum"}, in_dir(got));
    QVERIFY2(chunks.exitCode == 0, chunks.out + chunks.err);
    QCOMPARE(chunks.out, QByteArray("movie.mkv.001: OK\nmovie.mkv.002: OK\nmovie.mkv.003: OK\n"));

    const ToolRun cat = run_tool(system_tool("sh"), {"-c", "cat movie.mkv.0* > movie.mkv"}, in_dir(got));
    QCOMPARE(cat.exitCode, 0);
    const ToolRun all = run_tool(sha256sum, {"-c", "movie.mkv.checksum"}, in_dir(got));
    QVERIFY2(all.exitCode == 0, all.out + all.err);
    QCOMPARE(all.out, QByteArray("movie.mkv: OK\nmovie.mkv.001: OK\nmovie.mkv.002: OK\nmovie.mkv.003: OK\n"));

    write_file(got + "/movie.mkv.002", sums_keeping_damage(read_file(got + "/movie.mkv.002")));
    const ToolRun damaged = run_tool(sha256sum, {"-c", "movie.mkv.checksum"}, in_dir(got));
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY2(damaged.out.contains("movie.mkv.002: FAILED\n"), damaged.out.constData());
}

void TstDigestsTools::earlierChecksumFilesStillWork_data()
{
    QTest::addColumn<bool>("withDigests");
    QTest::newRow("three facts a file, as written before") << false;
    QTest::newRow("a digest only for some files") << true;
}

// A checksum file without SHA-256 lines joins and checks as before; one where some files have a
// SHA-256 line and some only the sums (or only the SHA-256) is fine too.
void TstDigestsTools::earlierChecksumFilesStillWork()
{
    QFETCH(bool, withDigests);
    QTemporaryDir dir;
    const QByteArray data = random_mid_bytes(10000, 11);
    const QList<QByteArray> parts{data.left(4096), data.mid(4096, 4096), data.mid(8192)};
    auto facts = [](const QByteArray &name, const QByteArray &bytes) {
        return "SIZE (" + name + ") = " + QByteArray::number(bytes.size()) + "\nADLER32 (" + name + ") = " +
               QByteArray::fromStdString(quarnel::hex8(reference_adler32(bytes))) + "\nFLETCHER32 (" + name +
               ") = " + QByteArray::fromStdString(quarnel::hex8(reference_fletcher32(bytes))) + "\n";
    };
    QByteArray text = facts("old.bin", data);
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray name = "old.bin.00" + QByteArray::number(i + 1);
        write_file(dir.filePath(QString::fromLatin1(name)), parts[i]);
        text += facts(name, parts[i]);
        if (withDigests && i == 1)
            text += "SHA256 (" + name + ") = " + sha256_hex(parts[i]) + "\n";
    }
    write_file(dir.filePath("old.bin.checksum"), text);
    if (withDigests) // a file listed by its digest alone
        write_file(dir.filePath("extra.check"), "SHA256 (old.bin.003) = " + sha256_hex(parts[2]) + "\n");

    const ToolRun join = run_tool(kSplitJoin, {dir.filePath("old.bin.001"), dir.filePath("old.bin")});
    QVERIFY2(join.exitCode == 0, join.err.constData());
    QVERIFY2(join.out.contains("verified against"), join.out.constData());
    QCOMPARE(read_file(dir.filePath("old.bin")), data);
    const ToolRun check = run_tool(kChecksum, {"--check", dir.filePath("old.bin.checksum")});
    QVERIFY2(check.exitCode == 0, check.out.constData());
    QVERIFY(check.out.contains("4 OK, 0 FAILED"));
    if (withDigests) {
        const ToolRun alone = run_tool(kChecksum, {"--check", dir.filePath("extra.check")});
        QVERIFY2(alone.exitCode == 0, alone.out + alone.err);
        QVERIFY(alone.out.startsWith("old.bin.003: OK\n"));
    }
}

namespace {

// How a list of another tool's reaches --check: as that tool wrote it, or remade as it is found.
enum class Remade {
    No,
    ByHandSfv,        // "name CRC32" lines of a .sfv file, written here
    ByHandB3sum,      // b3sum's "<64 hex digits>  name" (b3sum is not in Debian 12), written here
    OpenSsl11,        // OpenSSL 3's "SHA2-256(name)= " as OpenSSL 1.1 writes it, "SHA256(name)= "
    PowerShellUtf16,  // saved with ">" in Windows PowerShell 5: UTF-16 with a byte-order mark, CR LF
    IndentedComments  // comment lines after blanks, which GNU's tools skip
};

} // namespace

Q_DECLARE_METATYPE(Remade)

void TstDigestsTools::checkReadsOtherToolsFiles_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Remade>("remade");
    QTest::addColumn<QString>("sumsName"); // the checksum file's name
    // The digest's tag, as --check names it; "": the list is refused, as its digests' length
    // fits several algorithms and its name names none.
    QTest::addColumn<QByteArray>("listedAs");

    auto row = [](const char *name, const QString &program, const QStringList &options, const QString &sumsName,
                  const QByteArray &listedAs, Remade remade = Remade::No) {
        QTest::newRow(name) << program << options << remade << sumsName << listedAs;
    };
    row("sha256sum", "sha256sum", {}, "SHA256SUMS", "SHA256");
    row("sha256sum --binary", "sha256sum", {"-b"}, "x.sha256", "SHA256");
    row("sha256sum --tag", "sha256sum", {"--tag"}, "sums.txt", "SHA256");
    row("md5sum", "md5sum", {}, "MD5SUMS", "MD5");
    row("md5sum, its length alone", "md5sum", {}, "sums.txt", "MD5");
    row("sha1sum", "sha1sum", {}, "x.sha1", "SHA1");
    row("sha224sum, its length alone", "sha224sum", {}, "sums.txt", "SHA224");
    row("sha384sum, its length alone", "sha384sum", {}, "sums.txt", "SHA384");
    row("sha512sum, named for it", "sha512sum", {}, "SHA512SUMS", "SHA512");
    row("b2sum, named for it", "b2sum", {}, "set.b2", "BLAKE2b");
    row("b2sum --tag", "b2sum", {"--tag"}, "sums.txt", "BLAKE2b");
    row("b2sum -l 256, named for it", "b2sum", {"-l", "256"}, "B2SUMS", "BLAKE2b-256");
    row("b2sum --tag -l 256", "b2sum", {"--tag", "-l", "256"}, "sums.txt", "BLAKE2b-256");
    row("b3sum, named for it", "", {}, "B3SUMS", "BLAKE3", Remade::ByHandB3sum);
    row("cksum --tag -a sha512", "cksum", {"--tag", "-a", "sha512"}, "sums.txt", "SHA512");
    row("cksum --tag -a sha384", "cksum", {"--tag", "-a", "sha384"}, "sums.txt", "SHA384");
    row("cksum --tag -a md5", "cksum", {"--tag", "-a", "md5"}, "sums.txt", "MD5");
    row("openssl dgst -sha256", "openssl", {"dgst", "-sha256"}, "sums.txt", "SHA256");
    row("openssl dgst -sha512", "openssl", {"dgst", "-sha512"}, "sums.txt", "SHA512");
    row("openssl dgst -md5", "openssl", {"dgst", "-md5"}, "sums.txt", "MD5");
    row("OpenSSL 1.1's dgst -sha256", "openssl", {"dgst", "-sha256"}, "sums.txt", "SHA256", Remade::OpenSsl11);
    row("sha256sum --tag, saved by PowerShell 5", "sha256sum", {"--tag"}, "sums.txt", "SHA256",
        Remade::PowerShellUtf16);
    row("sha256sum, saved by PowerShell 5", "sha256sum", {}, "SHA256SUMS", "SHA256", Remade::PowerShellUtf16);
    row("sha256sum, with indented comments", "sha256sum", {}, "SHA256SUMS", "SHA256", Remade::IndentedComments);
    row("hand-made .sfv", "", {}, "set.SFV", "CRC32", Remade::ByHandSfv);
    // A name that merely holds "b2", or names nothing, decides nothing.
    row("sha512sum, in job2.txt", "sha512sum", {}, "job2.txt", "");
    row("sha256sum, in web2.sums", "sha256sum", {}, "web2.sums", "");
    row("sha256sum, in sums.txt", "sha256sum", {}, "sums.txt", "");
    row("b2sum -l 256, in sums.txt", "b2sum", {"-l", "256"}, "sums.txt", "");
}

// Files written by the common tools (names with a blank and with a backslash, which they escape),
// read by --check: the good files OK, the damaged one FAILED, exit 5; where the digest is one
// that this build cannot compute, every file UNREADABLE (exit 3), never FAILED; where the list
// does not say its algorithm, refused (exit 8) with one line naming the candidates.
void TstDigestsTools::checkReadsOtherToolsFiles()
{
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QFETCH(Remade, remade);
    QFETCH(QString, sumsName);
    QFETCH(QByteArray, listedAs);
    QTemporaryDir dir;
    const QStringList names{"plain.bin", "with blank.bin", "back\\slash.bin"};
    for (int i = 0; i < names.size(); ++i)
        write_file(dir.filePath(names[i]), random_mid_bytes(5000 + i, 40 + i));
    QByteArray listing;
    if (remade == Remade::ByHandSfv) {
        listing = "; made by hand\n";
        for (const QString &n : names)
            listing += n.toUtf8() + " " +
                       QByteArray::fromStdString(quarnel::hex8(uint32_t(crc32(0, bytes_of(read_file(dir.filePath(n))),
                                                                               uInt(5000 + names.indexOf(n))))))
                           .toUpper() +
                       "\n";
    } else if (remade == Remade::ByHandB3sum) {
        // Not the files' BLAKE3 (nothing here computes it), and not their SHA-256 either.
        for (const QString &n : names)
            listing += (n.contains('\\') ? "\\" : "") + sha256_hex("b3 " + read_file(dir.filePath(n))) + "  " +
                       n.toUtf8().replace("\\", "\\\\") + "\n";
    } else {
        const ToolRun made = run_tool(system_tool(program), options + names, in_dir(dir.path()));
        QCOMPARE(made.exitCode, 0);
        listing = made.out;
    }
    if (remade == Remade::OpenSsl11) {
        QVERIFY(listing.startsWith("SHA2-256("));
        listing.replace("SHA2-256(", "SHA256(");
    }
    if (remade == Remade::IndentedComments)
        listing = "  # made on the sender's machine\n" + listing + "\t# the end\n";
    if (remade == Remade::PowerShellUtf16) {
        const QString text = QString::fromUtf8(listing).replace("\n", "\r\n");
        listing = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    write_file(dir.filePath(sumsName), listing);

    const ToolRun good = run_tool(kChecksum, {"--check", dir.filePath(sumsName)});
    if (listedAs.isEmpty()) {
        QCOMPARE(good.exitCode, 8);
        QCOMPARE(good.err.count('\n'), 1);
        const qsizetype digits = listing.indexOf(' ');
        QVERIFY2(good.err.contains("line 1: a digest of " + QByteArray::number(digits) + " hex digits is "),
                 good.err.constData());
        for (const quarnel::ChecksumFact &fact : quarnel::checksum_facts())
            if (fact.digest && fact.hexDigits == digits && fact.tag != "CRC32")
                QVERIFY2(good.err.contains(QByteArray(fact.tag.data(), qsizetype(fact.tag.size()))), good.err.constData());
        QVERIFY2(good.err.contains("the file must name its algorithm"), good.err.constData());
        return;
    }
    const std::optional<size_t> row = quarnel::fact_by_tag(listedAs.toStdString());
    QVERIFY(row && quarnel::checksum_facts()[*row].digest);
    if (!quarnel::make_digester(*quarnel::checksum_facts()[*row].digest)) {
        QCOMPARE(good.exitCode, 3);
        QCOMPARE(good.out.count(": UNREADABLE (" + listedAs + " cannot be computed by this build)\n"), 3);
        QVERIFY2(!good.out.contains("FAILED ("), good.out.constData());
        return;
    }
    QVERIFY2(good.exitCode == 0, good.out + good.err + "\n" + listing);
    QCOMPARE(good.out.count(": OK\n"), 3);
    QVERIFY2(good.out.contains("\\back\\\\slash.bin: OK\n"), good.out.constData());

    QByteArray bytes = read_file(dir.filePath("with blank.bin"));
    bytes[100] = char(bytes[100] ^ 1);
    write_file(dir.filePath("with blank.bin"), bytes);
    const ToolRun bad = run_tool(kChecksum, {"--check", dir.filePath(sumsName)});
    QCOMPARE(bad.exitCode, 5);
    QVERIFY2(bad.out.contains("with blank.bin: FAILED (" + listedAs + " "), bad.out.constData());
    QVERIFY2(bad.out.contains("plain.bin: OK\n"), bad.out.constData());
    QVERIFY(bad.out.contains("2 OK, 1 FAILED"));
}

// Files with digests are checked two at a time; the lines still come in the file's order, each
// with its outcome, and the exit status counts them all.
void TstDigestsTools::checkSideBySideReportsInOrder()
{
    QTemporaryDir dir;
    QByteArray listing;
    constexpr int kFiles = 8;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        const QByteArray data = random_mid_bytes(300000 * (i % 3) + i, 60 + i);
        listing += sha256_hex(data) + "  " + name + "\n";
        if (i != 2)
            write_file(dir.filePath(QString::fromLatin1(name)), i == 5 ? data + "x" : data);
    }
    write_file(dir.filePath("SHA256SUMS"), listing);
    const ToolRun r = run_tool(kChecksum, {"--check", "SHA256SUMS"}, in_dir(dir.path()));
    QCOMPARE(r.exitCode, 5);
    QVERIFY(r.out.endsWith('\n'));
    const QList<QByteArray> lines = r.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), kFiles + 1); // a line a file, then the summary
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray want = "f" + QByteArray::number(i) + (i == 2 ? ": MISSING" : i == 5 ? ": FAILED (SHA256 " : ": OK");
        QVERIFY2(lines[i].startsWith(want), r.out.constData());
    }
    QVERIFY2(lines.back().endsWith(QByteArray::number(kFiles - 2) + " OK, 1 FAILED, 1 MISSING or unreadable"),
             r.out.constData());
}

void TstDigestsTools::checkRefusesUnusableLines_data()
{
    const QByteArray sha = sha256_hex("x");
    QTest::addColumn<QString>("sumsName");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a 128-digit digest, the file naming no algorithm")
        << "sums.txt" << QByteArray(128, 'a') + "  f\n" << QByteArray("line 1: a digest of 128 hex digits is SHA512 or BLAKE2b;");
    QTest::newRow("a 40-digit digest, the file named for another algorithm")
        << "MD5SUMS" << QByteArray(40, 'a') + "  f\n" << QByteArray("line 1: a digest of 40 hex digits in a file named for MD5 (32 hex digits)");
    QTest::newRow("a digest of no algorithm's length")
        << "sums.txt" << QByteArray(63, 'a') + "  f\n" << QByteArray("line 1: a digest of 63 hex digits");
    QTest::newRow("a tagged digest too short")
        << "sums.txt" << "SHA256 (f) = " + sha.left(60) + "\n" << QByteArray("line 1: bad SHA256");
    QTest::newRow("a tagged digest not hex")
        << "sums.txt" << "SHA256 (f) = " + sha.left(63) + "g\n" << QByteArray("line 1: bad SHA256");
    QTest::newRow("a GNU line without its second blank")
        << "SHA256SUMS" << sha + "  f\n" + sha + " f\n" << QByteArray("line 2: not of the form");
    QTest::newRow("an .sfv line without a CRC")
        << "x.sfv" << QByteArray("; c\nf 0a1b2c3d\nf2\n") << QByteArray("line 3: not of the form NAME CRC32");
    QTest::newRow("an .sfv CRC of 7 digits")
        << "x.sfv" << QByteArray("f 0a1b2c3\n") << QByteArray("line 1: bad CRC32");
    QByteArray utf16;
    for (const char c : "SHA256 (f) = " + sha + "\n")
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16 without a byte-order mark")
        << "SHA256SUMS" << utf16 << QByteArray("line 1: the file looks like UTF-16 text without a byte-order mark");
    QTest::newRow("a file with some of the sums only")
        << "sums.txt" << "SIZE (f) = 1\nSHA256 (f) = " + sha + "\n" << QByteArray("f: SIZE, ADLER32 and FLETCHER32 are not all given");
    QTest::newRow("a digest given twice")
        << "x.sha256" << "SHA256 (f) = " + sha + "\n" + sha + " *f\n" << QByteArray("line 2: SHA256 of f given twice");
}

void TstDigestsTools::checkRefusesUnusableLines()
{
    QFETCH(QString, sumsName);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    write_file(dir.filePath("f"), "x");
    write_file(dir.filePath(sumsName), text);
    const ToolRun r = run_tool(kChecksum, {"--check", dir.filePath(sumsName)});
    QCOMPARE(r.exitCode, 8);
    QVERIFY2(r.err.contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

// sumtally N prints the seed's three lines alone; --sha256 adds the line sha256sum --tag prints;
// a saved checksum file has it whether asked or not, and sha256sum checks it.
void TstDigestsTools::sumtallyGivesTheSha256()
{
    QTemporaryDir dir;
    const QByteArray data = random_mid_bytes(70001, 5);
    write_file(dir.filePath("in.bin"), data);
    const RunOptions here = in_dir(dir.path());
    const ToolRun tagged = run_tool(system_tool("sha256sum"), {"--tag", "in.bin"}, here);
    QCOMPARE(tagged.out, "SHA256 (in.bin) = " + sha256_hex(data) + "\n");

    const ToolRun plain = run_tool(kChecksum, {"in.bin", "N"}, here);
    QCOMPARE(plain.exitCode, 0);
    QVERIFY2(!plain.out.contains("SHA256"), plain.out.constData());
    const ToolRun asked = run_tool(kChecksum, {"--sha256", "in.bin", "N"}, here);
    QCOMPARE(asked.exitCode, 0);
    QVERIFY2(asked.out.startsWith(plain.out.left(plain.out.indexOf("FLETCHER32")) +
                                  line_of(plain.out, "FLETCHER32") + "\n" + tagged.out),
             asked.out.constData());

    QCOMPARE(run_tool(kChecksum, {"in.bin", "Y", "in.check"}, here).exitCode, 0);
    QVERIFY(read_file(dir.filePath("in.check")).contains("\n" + tagged.out));
    const ToolRun coreutils = run_tool(system_tool("sha256sum"), {"-c", "in.check"}, here);
    QVERIFY2(coreutils.exitCode == 0 && coreutils.out == "in.bin: OK\n", coreutils.out + coreutils.err);

    const ToolRun withCheck = run_tool(kChecksum, {"--sha256", "--check", "in.check"}, here);
    QCOMPARE(withCheck.exitCode, 2);
}

// Every tool at every memory limit from 8 MB to 64 MB, on files just long enough for the paths of
// two threads (a split's two copying threads and the whole file's digest beside them, a join's and
// --check's two checking threads and in-order digest, two readers of a 64 MiB file): no signal,
// no status but 0 or 4, the outputs of a 0 exact, and nothing left behind by a 4.
void TstDigestsTools::lowMemoryNeverCrashes()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("no memory limit under AddressSanitizer");
#endif
    QTemporaryDir dir;
    const QByteArray data = random_mid_bytes(3 << 20, 17);
    QVERIFY(make_set(dir.path(), "small", data, "1", "M", "Y", "ref"));
    write_file(dir.filePath("copy"), data);
    write_file(dir.filePath("big"), "");
    QVERIFY(QFile::resize(dir.filePath("big"), qint64(64) << 20));
    const RunOptions here = in_dir(dir.path());
    const ToolRun bigSums = run_tool(kChecksum, {"big", "N"}, here);
    QCOMPARE(bigSums.exitCode, 0);
    QCOMPARE(run_tool(kChecksum, {"small", "Y", "ref.check"}, here).exitCode, 0);
    const QByteArray setSums = read_file(dir.filePath("ref.checksum"));
    const QStringList before = entries(dir.path());

    struct Run {
        QString tool;
        QStringList args; // "<n>": a fresh output name for each limit
        QStringList outputs;
        std::function<QByteArray(const QString &n)> expected; // the outputs' bytes, one after the other
    };
    const QList<Run> runs{
        {kSplitJoin, {"small", "1", "M", "Y", "p<n>"}, {"p<n>.001", "p<n>.002", "p<n>.003", "p<n>.checksum"},
         [&](const QString &n) { return data + QByteArray(setSums).replace("(ref.", "(p" + n.toUtf8() + "."); }},
        {kSplitJoin, {"ref.001", "j<n>"}, {"j<n>"}, [&](const QString &) { return data; }},
        {kChecksum, {"--check", "ref.checksum"}, {}, {}},
        {kChecksum, {"big", "N"}, {}, {}},
        {kChecksum, {"small", "Y", "s<n>"}, {"s<n>"}, [&](const QString &) { return read_file(dir.filePath("ref.check")); }},
        {kCompare, {"small", "copy", "N", "N"}, {}, {}},
        {kCompare, {"small", "copy", "Y", "N"}, {}, {}},
    };
    int done = 0, refused = 0, notLoaded = 0;
    for (size_t mb = 8; mb <= 64; ++mb) {
        RunOptions limited = here;
        limited.memoryLimit = mb << 20;
        const QString n = QString::number(mb);
        for (const Run &run : runs) {
            const ToolRun r = run_tool(run.tool, QStringList(run.args).replaceInStrings("<n>", n), limited);
            const QByteArray what = QFileInfo(run.tool).fileName().toUtf8() + " " + run.args.join(' ').toUtf8() +
                                    " at " + n.toUtf8() + " MB: " + QByteArray::number(r.exitCode) + ", " + r.err;
            QVERIFY2(r.signal == 0, what.constData());
            // Below a few MB the system's loader cannot map the libraries: the tool never started.
            const bool loaded = !(r.exitCode == 127 && r.err.contains("error while loading shared libraries"));
            QVERIFY2(!loaded || r.exitCode == 0 || r.exitCode == 4, what.constData());
            QStringList outputs = run.outputs;
            outputs.replaceInStrings("<n>", n);
            if (r.exitCode == 0) {
                ++done;
                QByteArray got;
                for (const QString &o : outputs)
                    got += read_file(dir.filePath(o));
                if (run.expected)
                    QVERIFY2(got == run.expected(n), what.constData());
                if (run.args == QStringList{"big", "N"})
                    QVERIFY2(r.out == bigSums.out, what.constData());
                if (run.args.first() == "--check")
                    QVERIFY2(r.out.contains("4 OK, 0 FAILED"), what.constData());
                for (const QString &o : outputs)
                    QVERIFY(QFile::remove(dir.filePath(o)));
            } else {
                loaded ? ++refused : ++notLoaded;
                // Said on one line (a note of a second thread that could not start may come first).
                QVERIFY2(loaded ? r.err.endsWith(": out of memory (a memory limit such as ulimit -v?); nothing more was written\n")
                                : r.err.count('\n') == 1,
                         what.constData());
            }
            QVERIFY2(entries(dir.path()) == before, (what + entries(dir.path()).join(' ').toUtf8()).constData());
        }
    }
    qInfo("%d runs done, %d out of memory, %d not loaded", done, refused, notLoaded);
    QVERIFY(done > 0 && refused > 0);
}

QTEST_GUILESS_MAIN(TstDigestsTools)
#include "tst_digests_tools.moc"
