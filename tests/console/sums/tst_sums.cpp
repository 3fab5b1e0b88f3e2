// Every checksum kernel against zlib's adler32() and a plain Fletcher-32, and the streaming state.
#include "console/cli/errors.h"
#include "console/sums/dispatch.h"
#include "console/sums/sum_file.h"
#include "console/sums/sums.h"
#include "console/sums/sums_fold.h"
#include "tests/console/reference_sums.h"

#include <QtTest>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace quarnel;

namespace {

// Table rows carry a variant by name, and this turns the name back into its table entry, returned
// as a copy. An unknown name gives nullopt, so callers check the result before they dereference
// it.
std::optional<KernelVariant> find_variant(const QString &name)
{
    for (const KernelVariant &v : kernel_variants())
        if (QString::fromLatin1(v.name.data(), v.name.size()) == name)
            return v;
    return std::nullopt;
}

// Sums the bytes in one go: a fresh state, a single update, then the result. Nothing carries over
// between calls, which makes it the yardstick for the piecewise, combined and threaded sums below.
Sums with_kernel(SumsKernel kernel, const uint8_t *p, size_t n)
{
    SumState s(kernel);
    s.update(p, n);
    return s.result();
}

// The same length, kind and seed give the same bytes on every platform, since the standard fixes
// the output of mt19937, so a failing row can be repeated. A kind other than "ff" or "zero" means
// random, and the seed matters only then.
std::vector<uint8_t> pattern(size_t n, const QString &kind, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i)
        v[i] = kind == "ff" ? 0xff : kind == "zero" ? 0 : uint8_t(rng());
    return v;
}

} // namespace

// Qt Test runs each private slot as a test and finds a test's rows through the slot of the same
// name plus `_data`. Rename the two together, or the test loses its table and its QFETCH calls
// fail.
class TstSums : public QObject {
    Q_OBJECT
private slots:
    void knownVectors_data();
    void knownVectors();
    void variantsAgainstReferences_data();
    void variantsAgainstReferences();
    void randomLengthsAndUnalignedStarts_data();
    void randomLengthsAndUnalignedStarts();
    void streamingInPieces();
    void dispatcherPicksAUsableVariant();
    void combineJoinsTwoParts_data();
    void combineJoinsTwoParts();
    void twoReadersAgreeWithOnePass_data();
    void twoReadersAgreeWithOnePass();
    void eitherReaderFailingStopsBoth_data();
    void eitherReaderFailingStopsBoth();
};

void TstSums::knownVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint32_t>("adler");
    QTest::addColumn<uint32_t>("fletcher");
    QTest::newRow("empty") << QByteArray() << 0x00000001u << 0x00000000u;
    // An odd length: the last byte counts as a word with a zero high byte. The words are 0x6261,
    // 0x6463 and 0x0065; their sum is 0xc729, the low half. The running sums 0x6261, 0xc6c4 and
    // 0xc729 add up to 0x1f04e, which is 0xf04f modulo 65535, the high half.
    QTest::newRow("abcde") << QByteArray("abcde") << 0x05c801f0u << 0xf04fc729u;
    QTest::newRow("abcdef") << QByteArray("abcdef") << 0x081e0256u << 0x56502d2au;
    QTest::newRow("abcdefgh") << QByteArray("abcdefgh") << 0x0e000325u << 0xebe19591u;
    // The one word is 65535, which is 0 modulo 65535, so a kernel that left 0xffff unreduced would
    // fail here. Adler-32 works on bytes and sees 1 + 255 + 255 = 0x1ff.
    QTest::newRow("FF FF gives zero") << QByteArray("\xff\xff", 2) << 0x02ff01ffu << 0x00000000u;
    // Only the Adler-32 value is a literal here; the Fletcher-32 value comes from the reference
    // function.
    QTest::newRow("Wikipedia") << QByteArray("Wikipedia") << 0x11e60398u
                               << reference_fletcher32(QByteArray("Wikipedia"));
}

void TstSums::knownVectors()
{
    QFETCH(QByteArray, data);
    QFETCH(uint32_t, adler);
    QFETCH(uint32_t, fletcher);
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    for (const KernelVariant &k : kernel_variants()) {
        // Running such a kernel could stop the program on an illegal instruction. The loop moves
        // on instead of using QSKIP, which would leave the function and drop the remaining
        // kernels.
        if (!k.usable)
            continue;
        const Sums s = with_kernel(k.kernel, p, size_t(data.size()));
        QCOMPARE(s.adler32, adler);
        QCOMPARE(s.fletcher32, fletcher);
        QCOMPARE(s.size, uint64_t(data.size()));
    }
}

void TstSums::variantsAgainstReferences_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<qulonglong>("length");
    QTest::addColumn<QString>("bytes");
    // The lengths where kernels change paths: tiny, the vector widths, a whole round of blocks,
    // the scalar reduction run, and their neighbours; all-FF bytes are the overflow worst case.
    const qulonglong round512 = detail::kBlocksPerRound * 64, round256 = detail::kBlocksPerRound * 32;
    // Both round sizes are tried on every variant, whatever its own width. The last length is
    // three whole 64-byte-block rounds plus 33 bytes, so one run goes through full rounds, a short
    // remainder and an odd final byte.
    const QList<qulonglong> lengths{0, 1, 2, 3, 31, 32, 33, 63, 64, 65, 127, 128, 129,
                                    5552, 65535, 65536, 65537, round256 - 1, round256,
                                    round256 + 1, round512 - 2, round512 - 1, round512,
                                    round512 + 1, round512 + 64, 3 * round512 + 33};
    for (const KernelVariant &k : kernel_variants())
        for (qulonglong n : lengths)
            for (const char *kind : {"random", "ff", "zero"}) {
                // The variant's name is a string_view, which need not end in a null, so it is
                // copied by pointer and size before it is used as a C string.
                const QByteArray name = QByteArray(k.name.data(), qsizetype(k.name.size())) + " " +
                                        QByteArray::number(n) + " " + kind;
                QTest::newRow(name.constData()) << QString::fromLatin1(k.name.data(), k.name.size())
                                                << n << QString(kind);
            }
}

void TstSums::variantsAgainstReferences()
{
    QFETCH(QString, variant);
    QFETCH(qulonglong, length);
    QFETCH(QString, bytes);
    const std::optional<KernelVariant> k = find_variant(variant);
    // QVERIFY returns from the test on failure, so `k` holds a value wherever it is dereferenced
    // below.
    QVERIFY(k);
    if (!k->usable)
        QSKIP("this CPU or OS lacks the instruction set");
    // Seeding with the length gives every variant the same bytes for a given length, so variants
    // can be compared row by row. For length 0 the vector is empty and its pointer may be null,
    // which the kernel path has to accept.
    const std::vector<uint8_t> data = pattern(length, bytes, uint32_t(length));
    const Sums s = with_kernel(k->kernel, data.data(), data.size());
    QCOMPARE(s.adler32, reference_adler32(data.data(), data.size()));
    QCOMPARE(s.fletcher32, reference_fletcher32(data.data(), data.size()));
}

void TstSums::randomLengthsAndUnalignedStarts_data()
{
    QTest::addColumn<QString>("variant");
    for (const KernelVariant &k : kernel_variants())
        QTest::newRow(std::string(k.name).c_str()) << QString::fromLatin1(k.name.data(), k.name.size());
}

void TstSums::randomLengthsAndUnalignedStarts()
{
    QFETCH(QString, variant);
    const std::optional<KernelVariant> k = find_variant(variant);
    QVERIFY(k);
    if (!k->usable)
        QSKIP("this CPU or OS lacks the instruction set");
    const std::vector<uint8_t> data = pattern(600000, "random", 7);
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        // Starts run from 0 to 96, more than a 64-byte vector, so every alignment within one can
        // occur.
        const size_t start = rng() % 97;
        // The length is at most size - start - 1, so the range stays inside the buffer; it can
        // also be 0.
        const size_t len = rng() % (data.size() - start);
        const uint8_t *p = data.data() + start;
        const Sums s = with_kernel(k->kernel, p, len);
        QCOMPARE(s.adler32, reference_adler32(p, len));
        QCOMPARE(s.fletcher32, reference_fletcher32(p, len));
        // The references give the two checksums only; this sets the variant's Sums as a value
        // against that of the scalar kernel.
        QCOMPARE(s, with_kernel(sums_scalar, p, len));
    }
}

void TstSums::streamingInPieces()
{
    // Odd piece lengths carry a byte from one piece to the next; the result must not change.
    const std::vector<uint8_t> data = pattern(300001, "random", 3);
    // The single pass is checked against the references first, so a later mismatch points to the
    // splitting and not to the sums themselves.
    const Sums whole = with_kernel(nullptr, data.data(), data.size());
    QCOMPARE(whole.adler32, reference_adler32(data.data(), data.size()));
    QCOMPARE(whole.fletcher32, reference_fletcher32(data.data(), data.size()));

    std::mt19937 rng(5);
    SumState pieces;
    for (size_t at = 0; at < data.size();) {
        // A piece can be 0 bytes long: the update must then change nothing, and the loop draws
        // again without advancing. The minimum cuts the last piece to what is left.
        const size_t n = std::min<size_t>(rng() % 5000, data.size() - at);
        pieces.update(data.data() + at, n);
        at += n;
    }
    QCOMPARE(pieces.result(), whole);

    SumState bytes;
    // One byte per call splits every Fletcher word across two updates. As 4001 is odd, the last
    // byte is still without a partner when the result is taken.
    for (size_t i = 0; i < 4001; ++i)
        bytes.update(data.data() + i, 1);
    QCOMPARE(bytes.result(), with_kernel(nullptr, data.data(), 4001));
}

void TstSums::dispatcherPicksAUsableVariant()
{
    const KernelVariant &best = best_kernel();
    QVERIFY(best.usable);
    std::string_view widest;
    // The loop does not stop at an unusable variant, so a usable one further on still counts.
    for (const KernelVariant &k : kernel_variants())
        if (k.usable)
            widest = k.name; // ascending order: the last usable one is the widest
    QCOMPARE(best.name, widest);
}

// Every first part has an even length. Fletcher-32 pairs bytes into words, so after an odd first
// part the second part's bytes would pair differently in the whole than when summed alone.
void TstSums::combineJoinsTwoParts_data()
{
    QTest::addColumn<int>("firstLen");
    QTest::addColumn<int>("secondLen");
    QTest::addColumn<QString>("kind");
    QTest::newRow("both empty") << 0 << 0 << "random";
    // Adler-32 of no bytes is 1, not 0, so joining must not count that starting value twice.
    QTest::newRow("empty first") << 0 << 777 << "random";
    QTest::newRow("empty second") << 1000 << 0 << "random";
    QTest::newRow("odd second") << 65536 << 65537 << "random";
    // The second part's length weights the first part's sum in the joined Adler-32. These 196568
    // bytes leave 5 modulo 65521.
    QTest::newRow("second past the Adler modulus") << 2 << 65521 * 3 + 5 << "random";
    // For Fletcher-32 the weight is the number of words: 131071 bytes make 65536 words with the
    // odd byte padded, which is 1 modulo 65535.
    QTest::newRow("second past the Fletcher modulus") << 70000 << 2 * 65535 + 1 << "random";
    QTest::newRow("all FF") << 4096 << 131071 << "ff";
    QTest::newRow("all zero") << 4096 << 4097 << "zero";
}

void TstSums::combineJoinsTwoParts()
{
    QFETCH(int, firstLen);
    QFETCH(int, secondLen);
    QFETCH(QString, kind);
    const std::vector<uint8_t> data = pattern(size_t(firstLen + secondLen), kind, 11);
    const Sums whole = with_kernel(sums_scalar, data.data(), data.size());
    const Sums first = with_kernel(nullptr, data.data(), size_t(firstLen));
    const Sums second = with_kernel(nullptr, data.data() + firstLen, size_t(secondLen));
    // The order of the arguments matters: the high halves depend on the position of the bytes.
    QCOMPARE(combine_sums(first, second), whole);
}

// Slices of 4 KiB from 16 KiB on: a few KiB take the paths the tools take with 16 MiB and 64 MiB.
constexpr SumSlicing kSmallSlices{4096, 4 * 4096};

void TstSums::twoReadersAgreeWithOnePass_data()
{
    QTest::addColumn<qint64>("size");
    const qint64 slice = qint64(kSmallSlices.slice);
    QTest::newRow("just below the two-reader size") << qint64(kSmallSlices.twoReadersFrom) - 1;
    QTest::newRow("exactly the two-reader size") << qint64(kSmallSlices.twoReadersFrom);
    // 17619 bytes. The range test below starts 1235 bytes in, which leaves exactly 16384, the
    // two-reader size.
    QTest::newRow("an odd number of slices and an odd tail") << 4 * slice + 1235;
    QTest::newRow("an even number of slices") << 6 * slice;
    QTest::newRow("many rounds") << 41 * slice + 2;
    QTest::newRow("far past the window") << 203 * slice + 1;
}

// The file is read by two threads that take slices from a common count, and the parts are
// combined in order whichever thread read them; the result must equal a single pass over the
// same bytes.
void TstSums::twoReadersAgreeWithOnePass()
{
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    const std::vector<uint8_t> data = pattern(size_t(size), "random", 17);
    {
        // The inner scope closes the file, and so flushes Qt's write buffer, before the InputFile
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(reinterpret_cast<const char *>(data.data()), size), size);
    }
    InputFile in(path.toStdString());
    const Sums got = sum_file(in, nullptr, kSmallSlices);
    QCOMPARE(got.size, uint64_t(size));
    QCOMPARE(got.adler32, reference_adler32(data.data(), data.size()));
    QCOMPARE(got, with_kernel(nullptr, data.data(), data.size()));
    // A range that starts inside the file, at an odd offset.
    const uint64_t offset = 1235;
    // The same InputFile has just been read to its end, so the range must not depend on where
    // earlier reads stopped. Each size in the table is above 1235, so the subtraction cannot wrap.
    QCOMPARE(sum_range(in, offset, uint64_t(size) - offset, nullptr, kSmallSlices),
             with_kernel(nullptr, data.data() + offset, data.size() - offset));
}

void TstSums::eitherReaderFailingStopsBoth_data()
{
    QTest::addColumn<qint64>("shrunkTo");
    const qint64 slice = qint64(kSmallSlices.slice);
    // The cut leaves 5120 bytes: one whole slice and 1024 bytes of the second. Later slices are
    // gone altogether.
    QTest::newRow("the second slice is cut") << slice + slice / 4;
    QTest::newRow("the third slice is cut") << 2 * slice + slice / 2;
    // Of the 20 slices only the last is cut, so the failure comes after 19 good ones.
    QTest::newRow("a slice past the window is cut") << 19 * slice + slice / 2;
}

// A file that shrinks while it is read: the error reaches the caller, whichever reader met it,
// and neither reader is left waiting for the other.
void TstSums::eitherReaderFailingStopsBoth()
{
    QFETCH(qint64, shrunkTo);
    QTemporaryDir dir;
    const QString path = dir.filePath("shrinking.bin");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 81920 bytes is above the two-reader size. The content does not matter, as no sum is
        // compared.
        QVERIFY(file.resize(20 * qint64(kSmallSlices.slice)));
    }
#ifdef _WIN32
    // An input opened by name refuses writers here; one read through a handle that admits them
    // can still shrink under the readers.
    const HANDLE shared = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(shared != INVALID_HANDLE_VALUE);
    InputFile in(path.toStdString(), shared);
    // The later reads go through `in`, which therefore must not rely on this handle staying open.
    CloseHandle(shared);
#else
    InputFile in(path.toStdString());
#endif
    // The cut has to come after the input is opened; before that, it would just be a smaller file.
    QVERIFY(QFile::resize(path, shrunkTo));
    bool thrown = false;
    try {
        // That this call comes back at all shows that no reader is stuck. A normal return leaves
        // `thrown` false and fails the test below.
        sum_file(in, nullptr, kSmallSlices);
    } catch (const ToolError &error) {
        thrown = true;
        QCOMPARE(error.code, kExitInput);
        QVERIFY(error.message.find("shrank") != std::string::npos);
    }
    QVERIFY(thrown);
}

// This main sets up a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSums)
#include "tst_sums.moc"
