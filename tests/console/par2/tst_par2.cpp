// The plain functions of console/par2: the field over gf-complete against its own scalar
// multiply, the slice constants, the packets, the reader against a table of hostile sets, the
// slice rule, the combination, and the names of a set.
#include "console/par2/combine.h"
#include "console/par2/create.h"
#include "console/par2/field.h"
#include "console/par2/packets.h"
#include "console/par2/reader.h"
#include "console/par2/slice_plan.h"
#include "tests/console/par2_sets.h"

#include <QtTest>

#include <cstring>
#include <functional>

using namespace quarnel;
using namespace quarnel::par2;
using namespace quarnel::par2::testing;

// Checks the PAR2 code with data built in memory and expected values worked out by hand or by a
// slower second route. A slot whose name ends in _data fills a table, and Qt Test runs its
// namesake once for each row. The reader's rows carry a function instead of bytes: it takes a
// well-formed MemorySet and returns the contents of one or more files, damaged or reordered. This
// declaration lets such a function be stored in a test column.
Q_DECLARE_METATYPE(std::function<std::vector<std::string>(const MemorySet &)>)
using Mangle = std::function<std::vector<std::string>(const MemorySet &)>;

// QCOMPARE and QVERIFY return from the slot they stand in, so the first failure in a loop leaves
// the remaining cases unrun. Some checks therefore put the case in their message.
class TstPar2 : public QObject {
    Q_OBJECT
private slots:
    void fieldIsPar2s();
    void regionMultiplyAgreesWithScalar();
    void matrixInverts();
    void sliceConstants();
    void packetHeader();
    void readerTakesHostileSets_data();
    void readerTakesHostileSets();
    void readerIsBoundedOnMagicRepeated();
    void listedNames_data();
    void listedNames();
    void setBase_data();
    void setBase();
    void sliceRule_data();
    void sliceRule();
    void anyChunkCanBeLost();
    void setFileNames();
    void combineInPassesAgreesWithOnePass();
};

void TstPar2::fieldIsPar2s()
{
    const Field &f = Field::get();
    // Doubling 0x8000 carries out of 16 bits and forces one reduction. The power 16 below must
    // reach the same word by its own route.
    QCOMPARE(f.multiply(2, 0x8000), Word(0x100b)); // x^16 = x^12 + x^3 + x + 1
    QCOMPARE(f.power_of_two(0), Word(1));
    QCOMPARE(f.power_of_two(16), Word(0x100b));
    QCOMPARE(f.power_of_two(65535), Word(1)); // the group's order
    QCOMPARE(f.multiply(f.divide(12345, 678), 678), Word(12345));
}

// Multiplies a whole region at once and compares it with a word-by-word result. Both buffers start
// from the same base bytes, so a call without add must overwrite them and a call with add must XOR
// into them. With factor 0 that means all zeros in the first case and an unchanged base in the
// second.
void TstPar2::regionMultiplyAgreesWithScalar()
{
    const Field &f = Field::get();
    // 4102 bytes are 2051 words, so three words are left over after the last full 16 bytes.
    const size_t n = 4096 + 6; // past the SIMD width, with an odd tail of words
    AlignedBytes src(n), dst(n), ref(n);
    const std::string data = random_string(n, 7), base = random_string(n, 8);
    std::memcpy(src.data(), data.data(), n);
    for (const Word factor : {Word(0), Word(1), Word(2), Word(0x8000), Word(0xffff), Word(12345)}) {
        for (const bool add : {false, true}) {
            std::memcpy(dst.data(), base.data(), n);
            std::memcpy(ref.data(), base.data(), n);
            f.multiply_region(src.data(), dst.data(), factor, n, add);
            for (size_t w = 0; w < n; w += 2) {
                // Words lie in a region with the low byte first, whatever the host's byte order,
                // so they are put together and taken apart by hand.
                const Word v = Word(src.data()[w] | src.data()[w + 1] << 8);
                Word p = f.multiply(factor, v);
                if (add)
                    p ^= Word(ref.data()[w] | ref.data()[w + 1] << 8);
                // Written only after the old word was read for the XOR above, since ref serves as
                // both base and result.
                ref.data()[w] = uint8_t(p);
                ref.data()[w + 1] = uint8_t(p >> 8);
            }
            QVERIFY2(std::memcmp(dst.data(), ref.data(), n) == 0, qPrintable(QString::number(factor)));
        }
    }
}

void TstPar2::matrixInverts()
{
    const Field &f = Field::get();
    const size_t m = 9;
    std::vector<Word> a(m * m);
    // Rows stand for exponents 5 to 13 and columns for slices 0, 3, up to 24. Neither run starts
    // at the edge of an encoding in the usual way, much as when only some slices and exponents are
    // at hand.
    for (size_t r = 0; r < m; ++r)
        for (size_t c = 0; c < m; ++c)
            a[r * m + c] = input_factor(f, slice_log(uint32_t(c * 3)), uint32_t(r + 5));
    // The inversion works in place, so it gets a copy and the original stays for the product
    // below.
    std::vector<Word> inv = a;
    QVERIFY(invert_matrix(inv, m));
    for (size_t r = 0; r < m; ++r)
        for (size_t c = 0; c < m; ++c) {
            // Sums in this field are XORs. The product of the matrix and its inverse must be 1 on
            // the diagonal and 0 elsewhere.
            Word s = 0;
            for (size_t k = 0; k < m; ++k)
                s ^= f.multiply(a[r * m + k], inv[k * m + c]);
            QCOMPARE(s, Word(r == c ? 1 : 0));
        }
    // Four equal entries make two equal rows, which no inverse can undo; the call must report this
    // by returning false.
    std::vector<Word> singular(4, 7);
    QVERIFY(!invert_matrix(singular, 2));
}

void TstPar2::sliceConstants()
{
    // The logarithms run upwards over the numbers that share no factor with 65535 = 3 * 5 * 17 *
    // 257. So 3, 5 and 6 are passed over, and 34 = 2 * 17 and 35 = 5 * 7 are missing between 32
    // and 37.
    const std::vector<uint32_t> first{1, 2, 4, 7, 8, 11, 13, 14, 16, 19, 22, 23, 26, 28, 29, 31, 32, 37};
    for (size_t i = 0; i < first.size(); ++i)
        QCOMPARE(slice_log(uint32_t(i)), first[i]);
    QVERIFY(slice_log(kMaxInputSlices - 1) < 65535);
    // The table above stops at 37, too low to show that multiples of 257 are left out.
    QVERIFY(slice_log(kMaxInputSlices - 1) % 257 != 0);
    // The index counts from 0, so the maximum itself is already one past the end.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, slice_log(kMaxInputSlices));
}

void TstPar2::packetHeader()
{
    const Md5 id = md5_of("set");
    const std::string p = make_packet(id, kCreatorType, creator_body("abc"));
    // The three letters are padded to four bytes, as packet lengths are multiples of 4. With the
    // 64 bytes of header that makes the 68 expected in the length field.
    QCOMPARE(p.size(), size_t(kHeaderBytes + 4));
    QCOMPARE(p.substr(0, 8), std::string(kMagic));
    QCOMPARE(read_u64(reinterpret_cast<const uint8_t *>(p.data()) + kLengthAt), uint64_t(68));
    // The hash covers everything from byte 32 on: the set ID, the type and the body. The magic,
    // the length and the hash itself stay outside it.
    QCOMPARE(std::memcmp(p.data() + kHashAt, md5_of(std::string_view(p).substr(32)).data(), 16), 0);
    QCOMPARE(p.substr(kTypeAt, 16), std::string(kCreatorType));
    // IDs sort as 128-bit little-endian numbers: the last byte weighs most.
    Md5 a{}, b{};
    // Here a is 255 and b is 2^120, so a comes first. Comparing from byte 0, as memcmp does, would
    // give the opposite order.
    a[0] = 0xff;
    b[15] = 0x01;
    QVERIFY(id_before(a, b));
    QVERIFY(!id_before(b, a));
}

// Each row returns one string for each file of the set. Rows that aim at a check behind the MD5
// must hash the packet again after changing it, or it would be refused for its MD5 and the row
// would test nothing more.
void TstPar2::readerTakesHostileSets_data()
{
    QTest::addColumn<Mangle>("mangle");
    QTest::addColumn<QString>("error");  // empty: a set is read
    QTest::addColumn<int>("recovery");   // recovery slices kept
    QTest::addColumn<bool>("complete");  // every file described and checked
    QTest::addColumn<int>("skipped");    // at least
    const auto whole = [](const MemorySet &m) { return std::vector<std::string>{m.all()}; };
    QTest::newRow("a whole set") << Mangle(whole) << "" << 3 << true << 0;
    QTest::newRow("packets in another order, volumes apart")
        << Mangle([](const MemorySet &m) {
               // Recovery packet 1 is left out, hence two kept. The first file has no main packet,
               // so its packets must still count once a later file brings one.
               return std::vector<std::string>{m.recovery[2] + m.checksums[1] + m.creator,
                                               m.descriptions[0] + m.main + m.recovery[0],
                                               m.descriptions[1] + m.checksums[0]};
           })
        << "" << 2 << true << 0;
    QTest::newRow("truncated in a recovery packet")
        << Mangle([](const MemorySet &m) {
               std::string s = m.all();
               return std::vector<std::string>{s.substr(0, s.size() - m.creator.size() - 40)};
           })
        << "" << 2 << true << 0;
    QTest::newRow("a packet whose MD5 does not match")
        << Mangle([](const MemorySet &m) {
               std::string r = m.recovery[1];
               // Byte 100 lies past the 64-byte header, so the body changes while the stored MD5
               // stays the same.
               r[100] ^= 1;
               return std::vector<std::string>{m.main + m.descriptions[0] + m.checksums[0] + m.descriptions[1] +
                                               m.checksums[1] + m.recovery[0] + r + m.recovery[2]};
           })
        << "" << 2 << true << 0;
    QTest::newRow("damaged stretch, the next magic found")
        << Mangle([](const MemorySet &m) {
               // 1001 is not a multiple of 4, so the packets after it start at odd offsets. The
               // bare magic with "junk" is a false start only 12 bytes before a good packet, so
               // the search must go on right behind it and not jump ahead.
               return std::vector<std::string>{m.main + random_string(1001, 3) + m.descriptions[0] + m.checksums[0] +
                                               std::string(kMagic) + "junk" + m.descriptions[1] + m.checksums[1] +
                                               m.recovery[0]};
           })
        << "" << 1 << true << 0;
    QTest::newRow("packets of another set mixed in")
        << Mangle([](const MemorySet &m) {
               // A packet of the other set comes first, but the first main packet is this set's,
               // and that one decides which set is read. The other set's four packets are passed
               // over.
               const MemorySet other = memory_set(m.sliceSize, {{"other.001", "other bytes"}}, 2);
               return std::vector<std::string>{other.recovery[1] + m.main + other.main + other.descriptions[0] +
                                               m.descriptions[0] + m.checksums[0] + m.descriptions[1] +
                                               m.checksums[1] + other.recovery[0] + m.recovery[0]};
           })
        << "" << 1 << true << 3;
    QTest::newRow("repeated exponents")
        << Mangle([](const MemorySet &m) {
               // Of the five recovery packets in the first file and the one in the second, three
               // repeat an exponent already held. They count as skipped and must not raise the
               // number kept.
               return std::vector<std::string>{m.all() + m.recovery[0] + m.recovery[0], m.recovery[1] + m.main};
           })
        << "" << 3 << true << 3;
    QTest::newRow("a recovery packet of the wrong length")
        << Mangle([](const MemorySet &m) {
               std::string r = m.recovery[0] + "abcd";
               // Length and MD5 are both made right again, so the only thing wrong is a body four
               // bytes longer than a slice needs.
               r = rehashed(with_u64_at(r, kLengthAt, r.size()));
               return std::vector<std::string>{m.main + m.descriptions[0] + m.checksums[0] + m.descriptions[1] +
                                               m.checksums[1] + r};
           })
        << "" << 0 << true << 1;
    QTest::newRow("a description missing")
        << Mangle([](const MemorySet &m) {
               // The second file has checksums but no description. The set is still read, only not
               // complete.
               return std::vector<std::string>{m.main + m.descriptions[0] + m.checksums[0] + m.checksums[1]};
           })
        << "" << 0 << false << 0;
    QTest::newRow("a packet length past the file")
        << Mangle([](const MemorySet &m) {
               // The copy claims 2^62 bytes, far more than there are. Only that candidate may be
               // dropped; the whole set after it must still be found.
               return std::vector<std::string>{with_u64_at(m.recovery[0], kLengthAt, uint64_t(1) << 62) + m.all()};
           })
        << "" << 3 << true << 0;
    QTest::newRow("no main packet")
        << Mangle([](const MemorySet &m) { return std::vector<std::string>{m.descriptions[0] + m.recovery[0]}; })
        << "holds no main packet" << 0 << false << 0;
    QTest::newRow("not PAR2 at all")
        << Mangle([](const MemorySet &) { return std::vector<std::string>{random_string(5000, 9)}; })
        << "holds no main packet" << 0 << false << 0;
    // Builds a main packet whose MD5 and set ID are both right for its body, so just the values in
    // it can be refused. The good set that follows shows whether the reader stops at the false
    // packet or goes on to the next main.
    auto with_main = [](uint64_t sliceSize, uint32_t count, size_t ids) {
        // Captures by value, because the function runs in the test slot, long after the arguments
        // of with_main are gone.
        return Mangle([=](const MemorySet &m) {
            std::string body;
            append_u64(body, sliceSize);
            append_u32(body, count);
            body += random_string(16 * ids, 5);
            const Md5 id = md5_of(body);
            return std::vector<std::string>{make_packet(id, kMainType, body), m.all()};
        });
    };
    QTest::newRow("slice size 0") << with_main(0, 1, 1) << "slice size, 0," << 0 << false << 0;
    QTest::newRow("slice size not a multiple of 4") << with_main(1022, 1, 1) << "slice size, 1022," << 0 << false << 0;
    // Taken, with nothing of the other set: its files are never described.
    QTest::newRow("slice size 2^60") << with_main(uint64_t(1) << 60, 1, 1) << "" << 0 << false << 5;
    QTest::newRow("a file count of 2^32 - 1 in a short packet")
        << with_main(1024, 0xffffffffu, 2) << "" << 3 << true << 0; // the false main is skipped
    QTest::newRow("a main packet whose MD5 is not its set ID")
        << Mangle([](const MemorySet &m) {
               // The packet is hashed again after the ID is changed, so it passes the packet check
               // and fails only because the ID is not the MD5 of the body.
               std::string p = m.main;
               p[kSetIdAt] ^= 1;
               return std::vector<std::string>{rehashed(p) + m.all()};
           })
        << "" << 3 << true << 1;
}

void TstPar2::readerTakesHostileSets()
{
    QFETCH(Mangle, mangle);
    QFETCH(QString, error);
    QFETCH(int, recovery);
    QFETCH(bool, complete);
    QFETCH(int, skipped);
    // The rows' numbers rest on this set: two files, slices of 1024 bytes and three recovery
    // slices with exponents 0 to 2.
    const MemorySet m = memory_set(1024, {{"v.001", random_string(2048, 1)}, {"v.002", random_string(1500, 2)}}, 3);
    std::string why;
    const std::optional<RecoverySet> set = read_set_from_bytes(mangle(m), why);
    if (!error.isEmpty()) {
        QVERIFY(!set);
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
        return;
    }
    QVERIFY2(set, why.c_str());
    QCOMPARE(int(set->recovery.size()), recovery);
    QCOMPARE(set->complete(), complete);
    // A lower bound only, so a reader that counts further refusals still passes.
    QVERIFY2(int(set->skipped) >= skipped, qPrintable(QString::number(set->skipped)));
    // 2048 bytes fill two slices and 1500 bytes take up two as well, the second in part, which
    // makes four.
    if (complete && set->sliceSize == 1024) {
        QCOMPARE(set->input_slices(), uint32_t(4));
        for (const RecoveryRef &r : set->recovery)
            QVERIFY(r.exponent < 3);
    }
}

void TstPar2::readerIsBoundedOnMagicRepeated()
{
    // Magic after magic, each claiming the rest of the file: each candidate is cheap to refuse
    // or the hashing budget ends the scan; never quadratic.
    std::string s;
    // Each candidate is a bare 64-byte header, and its claimed length shrinks by 64 with every
    // step.
    for (int i = 0; i < 20000; ++i)
        s += with_u64_at(std::string(kMagic) + std::string(56, '\0'), kLengthAt, 4000000 - 64 * i);
    QElapsedTimer timer;
    timer.start();
    const MemorySource source(s);
    const ScanStats stats = scan_packets(source, [](const FoundPacket &) { return true; });
    QCOMPARE(stats.packets, size_t(0));
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void TstPar2::listedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("a chunk") << "video.avi.001" << true;
    QTest::newRow("blanks and letters") << "Größe 日本.bin.002" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("a folder part") << "sub/x.001" << false;
    QTest::newRow("a Windows folder part") << "sub\\x.001" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("up and out") << "../x.001" << false;
    // Joined from parts because a literal would end at the NUL. The conversion to std::string
    // keeps the NUL and the letter behind it.
    QTest::newRow("a NUL inside") << QString("x") + QChar(0) + "y" << false;
#ifdef _WIN32
    // Windows reserves device names in upper and lower case and also with an extension, so a chunk
    // number does not turn them into plain files. A colon there marks a drive or a stream.
    QTest::newRow("a device") << "CON" << false;
    QTest::newRow("a device with an extension") << "nul.001" << false;
    QTest::newRow("a drive") << "C:x.001" << false;
    QTest::newRow("a stream") << "x.001:hidden" << false;
#else
    QTest::newRow("a colon") << "x:y.001" << true;
    QTest::newRow("CON is a name here") << "CON" << true;
#endif
}

void TstPar2::listedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(is_safe_listed_name(name.toStdString()), safe);
}

void TstPar2::setBase_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");
    QTest::newRow("main file") << "video.avi.par2" << "video.avi";
    QTest::newRow("a volume") << "video.avi.vol03+04.par2" << "video.avi";
    QTest::newRow("widths of par2") << "v.vol00+1.par2" << "v";
    QTest::newRow("upper case") << "V.PAR2" << "V";
    // Begins like a volume's suffix but has no numbers with a plus, so only the extension goes.
    QTest::newRow("not a volume") << "a.volume.par2" << "a.volume";
    QTest::newRow("not par2") << "video.avi.001" << "video.avi.001";
}

void TstPar2::setBase()
{
    QFETCH(QString, file);
    QFETCH(QString, base);
    QCOMPARE(QString::fromStdString(set_base_of(file.toStdString())), base);
}

// Input slices are counted chunk by chunk, each chunk rounded up, and the recovery share is
// rounded up too. In the first row ten chunks of 25 slices and a last one of 6 make 256, and 10 %
// of that, 25.6, becomes 26.
void TstPar2::sliceRule_data()
{
    QTest::addColumn<qulonglong>("fileSize");
    QTest::addColumn<qulonglong>("chunkSize");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qulonglong>("sliceSize"); // 0: refused
    QTest::addColumn<int>("inputSlices");
    QTest::addColumn<int>("recoverySlices");
    const qulonglong MiB = 1048576;
    QTest::newRow("1 GiB in 100 MiB chunks, 10 %") << 1024 * MiB << 100 * MiB << 10 << 4 * MiB << 256 << 26;
    QTest::newRow("the same, 100 %") << 1024 * MiB << 100 * MiB << 100 << 4 * MiB << 256 << 256;
    QTest::newRow("one chunk") << 10 * MiB << 100 * MiB << 5 << 400 * 1024ull << 26 << 2;
    // Two chunks of 1000001 bytes and one of 999999 each need 86 slices of 11764 bytes, the last
    // slice of each nearly empty: 258 in all.
    QTest::newRow("chunks not a multiple of 4") << 3000001ull << 1000001ull << 10 << 11764ull << 258 << 26;
    QTest::newRow("small chunks: one slice each") << 1000ull * 1000 << 1000ull << 1 << 1000ull << 1000 << 10;
    QTest::newRow("32768 chunks") << 32768ull * 8 << 8ull << 1 << 8ull << 32768 << 328;
    QTest::newRow("32769 chunks") << 32769ull * 8 << 8ull << 1 << 0ull << 0 << 0;
    // Even with no input slices there is a valid slice size and one recovery slice.
    QTest::newRow("an empty file") << 0ull << 1024ull << 10 << 4ull << 0 << 1;
    // The slice size of 2^34 does not fit in 32 bits.
    QTest::newRow("a huge chunk") << (qulonglong(1) << 42) << (qulonglong(1) << 42) << 1 << (qulonglong(1) << 34) << 256 << 3;
}

void TstPar2::sliceRule()
{
    QFETCH(qulonglong, fileSize);
    QFETCH(qulonglong, chunkSize);
    QFETCH(int, percent);
    QFETCH(qulonglong, sliceSize);
    QFETCH(int, inputSlices);
    QFETCH(int, recoverySlices);
    const auto planned = plan_slices(fileSize, chunkSize, unsigned(percent));
    // The planner returns either a layout or a message; a slice size of 0 in the table marks the
    // rows that expect the message.
    if (sliceSize == 0) {
        QVERIFY(std::holds_alternative<std::string>(planned));
        QVERIFY(QString::fromStdString(std::get<std::string>(planned)).contains("at most 32768 chunks"));
        return;
    }
    QVERIFY(std::holds_alternative<SliceLayout>(planned));
    const SliceLayout l = std::get<SliceLayout>(planned);
    QCOMPARE(qulonglong(l.sliceSize), sliceSize);
    QCOMPARE(int(l.inputSlices), inputSlices);
    QCOMPARE(int(l.recoverySlices), recoverySlices);
    QCOMPARE(l.sliceSize % 4, 0ull);
    QVERIFY(l.inputSlices <= kMaxInputSlices);
    // Slices are multiples of 4, so a chunk that is not one cannot divide evenly: 1000001 leaves
    // 61 bytes over slices of 11764.
    if (chunkSize % 4 == 0)
        QCOMPARE(chunkSize % l.sliceSize, 0ull); // a chunk is a whole number of slices
}

void TstPar2::anyChunkCanBeLost()
{
    // N chunks with PERCENT >= 100 / N: at least one full chunk's slices to spare, whatever the
    // chunk size, also where the last chunk is shorter (10 chunks at 10 %, the last one half a
    // chunk, once had one slice too few) and so has fewer slices than the others.
    for (const uint64_t chunk : {uint64_t(4096), uint64_t(1000001), uint64_t(100) << 20, uint64_t(3) << 30})
        for (uint64_t n = 1; n <= 40; ++n)
            for (const uint64_t shortBy : {uint64_t(0), chunk / 2, chunk - 1}) {
                if (n == 1 && shortBy != 0)
                    continue; // one chunk: all of it is the one to lose
                // 100 / n rounded up, the smallest whole percentage that promises one chunk: 34
                // for three chunks, 3 for forty.
                const unsigned percent = unsigned((100 + n - 1) / n);
                const SliceLayout l = std::get<SliceLayout>(plan_slices(n * chunk - shortBy, chunk, percent));
                // The percentage alone does not reach this. With 25 slices to a chunk, nine full
                // chunks and a half one have 238 slices, and 10 % of them rounds up to 24, one
                // short of a chunk.
                QVERIFY2(l.recoverySlices >= std::min(l.slicesPerChunk, l.inputSlices),
                         qPrintable(QString("%1 chunks of %2, the last %3 short, at %4 %")
                                        .arg(n).arg(chunk).arg(shortBy).arg(percent)));
                QVERIFY(l.recoverySlices <= std::max<uint32_t>(1, l.inputSlices));
            }
}

void TstPar2::setFileNames()
{
    // The first file carries no recovery slices. The volumes then double, 1, 2, 4 and 8, and the
    // last takes the 11 left of 26. Each first exponent is the sum of the counts before it.
    const std::vector<SetFileName> names = set_file_names("v", 26);
    QStringList shown;
    for (const SetFileName &n : names)
        shown << QString::fromStdString(n.name) + QString(" %1+%2").arg(n.firstExponent).arg(n.count);
    QCOMPARE(shown, QStringList({"v.par2 0+0", "v.vol00+01.par2 0+1", "v.vol01+02.par2 1+2", "v.vol03+04.par2 3+4",
                                 "v.vol07+08.par2 7+8", "v.vol15+11.par2 15+11"}));
    // The numbers are only as wide as the total needs, so a single slice gets one digit.
    QCOMPARE(set_file_names("v", 1).back().name, std::string("v.vol0+1.par2"));
}

void TstPar2::combineInPassesAgreesWithOnePass()
{
    // Inputs of unequal lengths (zeros past them), from memory; the factors of an encoding.
    const uint64_t slice = 4096;
    std::vector<std::string> data;
    std::vector<SliceInput> inputs;
    for (int i = 0; i < 7; ++i) {
        // The inputs keep pointers into these strings while the vector grows. That holds because
        // strings this long live on the heap and keep their buffer when moved; short ones would
        // not.
        data.push_back(random_string(slice, 20 + i));
        // The last input has 4096 random bytes behind it but claims 1000, so reading past the
        // length would spoil the XOR check at the end.
        inputs.push_back({nullptr, reinterpret_cast<const uint8_t *>(data.back().data()), 0,
                          i == 6 ? 1000 : slice});
    }
    const Field &field = Field::get();
    // The output's index serves as its exponent.
    const FactorFn factor = [&](size_t o, size_t i) { return input_factor(field, slice_log(uint32_t(i)), uint32_t(o)); };
    std::vector<AlignedBytes> one;
    std::vector<uint8_t *> onePtrs;
    for (int o = 0; o < 5; ++o)
        onePtrs.push_back(one.emplace_back(slice).data());
    combine_stretch(inputs, factor, 0, slice, onePtrs, 3);
    // Five outputs share 5 * 1024 bytes, so a pass covers 1024 bytes of each and the slice takes
    // four passes.
    const auto passes = pass_stretches(slice, 5, 5 * 1024);
    QCOMPARE(passes.size(), size_t(4));
    for (const auto &[from, to] : passes) {
        std::vector<AlignedBytes> part;
        std::vector<uint8_t *> ptrs;
        // A pass's buffers hold just its own stretch and start at from, hence the offset into the
        // full result in the comparison below.
        for (int o = 0; o < 5; ++o)
            ptrs.push_back(part.emplace_back(to - from).data());
        combine_stretch(inputs, factor, from, to, ptrs, 2);
        for (int o = 0; o < 5; ++o)
            QVERIFY(std::memcmp(ptrs[o], onePtrs[o] + from, to - from) == 0);
    }
    // Exponent 0 is the plain XOR of the slices.
    for (size_t w = 0; w < slice; ++w) {
        // An independent check of the values: the passes could agree with the single run and both
        // be wrong.
        uint8_t x = 0;
        for (int i = 0; i < 7; ++i)
            x ^= w < inputs[i].length ? uint8_t(data[i][w]) : 0;
        QCOMPARE(onePtrs[0][w], x);
    }
}

// Runs without a display. The moc output is included below because the Q_OBJECT class is defined
// in this source and not in a header.
QTEST_GUILESS_MAIN(TstPar2)
#include "tst_par2.moc"
