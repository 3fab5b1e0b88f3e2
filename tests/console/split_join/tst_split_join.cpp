// The plain functions of console/split_join: which files belong to a split's set, the entries of
// its checksum file matched to the chunks, and the chunks copied as they were listed.
#include "console/cli/errors.h"
#include "console/outputs/safe_output.h"
#include "console/split_join/chunk_set.h"
#include "tests/console/listed_entries.h"
#include "tests/console/test_files.h"
#include "tests/console/tool_error.h"

#include <QtTest>

using namespace quarnel;

class TstSplitJoin : public QObject {
    Q_OBJECT
private slots:
    void membersOfASet_data();
    void membersOfASet();
    void chunkEntriesMatchedByName_data();
    void chunkEntriesMatchedByName();
    void joinCopiesListedSizes();
};

void TstSplitJoin::membersOfASet_data()
{
    // The folder holds x.001..x.003 and a folder "sub"; the set's base is "x".
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("member");
    QTest::newRow("an existing chunk") << "x.002" << true;
    QTest::newRow("the next chunk") << "x.004" << true;
    QTest::newRow("a far chunk") << "x.1000" << true;
    QTest::newRow("through ./") << "./x.004" << true;
    QTest::newRow("through a folder and back") << "sub/../x.005" << true;
    QTest::newRow("the absolute path") << "<dir>/x.004" << true;
    QTest::newRow("the checksum file") << "x.checksum" << true;
    QTest::newRow("the base itself") << "x" << false;
    QTest::newRow("not a chunk number") << "x.0004" << false;
    QTest::newRow("in another folder") << "sub/x.004" << false;
    QTest::newRow("another base") << "y.004" << false;
#ifdef _WIN32
    QTest::newRow("letter case") << "X.004" << true;
#else
    QTest::newRow("letter case") << "X.004" << false;
#endif
}

void TstSplitJoin::membersOfASet()
{
    QFETCH(QString, path);
    QFETCH(bool, member);
    const InFreshFolder dir;
    QVERIFY(dir.entered());
    for (const char *name : {"x.001", "x.002", "x.003"})
        write_file(name, "abc");
    QVERIFY(QDir().mkdir("sub"));
    const std::string p = QFile::encodeName(QString(path).replace("<dir>", dir.path())).toStdString();
    QCOMPARE(is_member_of_set(p, "x"), member);
}

void TstSplitJoin::chunkEntriesMatchedByName_data()
{
    QTest::addColumn<std::vector<ChecksumEntry>>("listed");
    QTest::addColumn<int>("code");       // 0: matched
    QTest::addColumn<QString>("names");  // the problem named
    const auto whole = entry("v", 6);
    QTest::newRow("in order") << std::vector{whole, entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
                              << 0 << "";
    QTest::newRow("swapped entries")
        << std::vector{entry("v.002", 2), entry("v.001", 2), whole, entry("v.003", 2)} << 0 << "";
    QTest::newRow("written ./v.001")
        << std::vector{whole, entry("./v.001", 2), entry("./v.002", 2), entry("sub/../v.003", 2)} << 0
        << "";
    QTest::newRow("input elsewhere") << std::vector{entry("../in/v", 6), entry("v.001", 2), entry("v.002", 2),
                                                    entry("v.003", 2)}
                                     << 0 << "";
    QTest::newRow("no whole-file entry")
        << std::vector{entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)} << int(kExitChecksumFile)
        << "not the whole file";
    QTest::newRow("two whole-file entries")
        << std::vector{whole, entry("w", 6), entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "v, w";
    QTest::newRow("listed chunk missing")
        << std::vector{whole, entry("v.001", 2), entry("v.002", 2), entry("v.003", 1), entry("v.004", 1)}
        << int(kExitInput) << "missing chunk d/v.004";
    QTest::newRow("chunk not listed") << std::vector{entry("v", 4), entry("v.001", 2), entry("v.003", 2)}
                                      << int(kExitVerify) << "d/v.002: not listed";
    QTest::newRow("listed twice")
        << std::vector{whole, entry("v.001", 2), entry("./v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "v.001 is listed twice";
    QTest::newRow("sizes do not add up")
        << std::vector{entry("v", 7), entry("v.001", 2), entry("v.002", 2), entry("v.003", 2)}
        << int(kExitChecksumFile) << "do not add up";
}

void TstSplitJoin::chunkEntriesMatchedByName()
{
    QFETCH(std::vector<ChecksumEntry>, listed);
    QFETCH(int, code);
    QFETCH(QString, names);
    const std::vector<Chunk> chunks{{"d/v.001", 2}, {"d/v.002", 2}, {"d/v.003", 2}};
    ChunkSums matched;
    const auto [got, message] =
        error_of([&] { matched = match_chunk_entries(listed, chunks, "d/v", "d/v.checksum"); });
    QCOMPARE(got, code);
    QVERIFY2(message.contains(names), qPrintable(message));
    if (code == 0) {
        QCOMPARE(matched.whole.size, uint64_t(6));
        QCOMPARE(int(matched.chunks.size()), 3);
        for (const Sums &s : matched.chunks)
            QCOMPARE(s.size, uint64_t(2));
    }
}

void TstSplitJoin::joinCopiesListedSizes()
{
    // Each chunk is copied at the size it had when the set was listed, and only while it is the
    // file that was listed: one written to since (grown or shrunk) fails the join.
    QTemporaryDir dir;
    write_file(dir.filePath("v.001"), "aaaa");
    write_file(dir.filePath("v.002"), "bbbb");
    write_file(dir.filePath("v.003"), "cccc");
    const std::vector<Chunk> chunks = find_chunks(path_of(dir, "v"));
    QCOMPARE(int(chunks.size()), 3);
    TempOutput same(path_of(dir, "same"), 0644);
    copy_chunks(chunks, same.fd(), "same", [](uint64_t) {});
    same.commit();
    QCOMPARE(read_file(dir.filePath("same")), QByteArray("aaaabbbbcccc"));
    // Copying `listed` into `name` fails on `chunk`, and leaves no output.
    auto refused = [&](const std::vector<Chunk> &listed, const char *name, const QString &chunk) {
        const auto [code, why] = error_of([&] {
            TempOutput out(path_of(dir, name), 0644);
            copy_chunks(listed, out.fd(), name, [](uint64_t) {});
            out.commit();
        });
        QCOMPARE(code, int(kExitInput));
        QVERIFY2(why.contains(chunk + ": replaced or changed while the set was read"), qPrintable(why));
        QVERIFY(!QFile::exists(dir.filePath(name)));
    };
    write_file(dir.filePath("v.003"), "cccc+");
    refused(chunks, "grown", "v.003");
    QVERIFY(QFile::resize(dir.filePath("v.002"), 3));
    refused(chunks, "short", "v.002");

    // A chunk replaced by another file of the same size (a split of the same name meanwhile):
    // the set is no longer the one listed.
    QVERIFY(QFile::resize(dir.filePath("v.002"), 4));
    const std::vector<Chunk> listed = find_chunks(path_of(dir, "v"));
    write_file(dir.filePath("new"), "AAAA"); // made while the old one is there: another file
    QVERIFY(QFile::remove(dir.filePath("v.001")));
    QVERIFY(QFile::rename(dir.filePath("new"), dir.filePath("v.001")));
    refused(listed, "mixed", "v.001");
}

QTEST_GUILESS_MAIN(TstSplitJoin)
#include "tst_split_join.moc"
