/*
 * Checks the conversion between file name bytes and QString in both directions. Each data row
 * gives the bytes, the text they read as and whether they are valid UTF-8; the test function then
 * runs once per row. A byte that does not decode is expected as one character of its own, so that
 * nothing is lost on the way back.
 */
#include "paths/file_name_bytes.h"

#include <QTest>

using namespace quarnel;

class TestFileNameBytes : public QObject {
    Q_OBJECT

private slots:
    void decodesAndGivesBackSameBytes_data();
    void decodesAndGivesBackSameBytes();
};

void TestFileNameBytes::decodesAndGivesBackSameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // what the name reads as
    QTest::addColumn<bool>("wellFormed");  // UTF-8 throughout, no byte held

    // Byte 0xe9 becomes U+DCE9, a lone low surrogate, which valid UTF-8 never decodes to.
    const auto held = [](unsigned char byte) { return QString(QChar(char16_t(0xDC00 + byte))); };
    QTest::newRow("ASCII") << QByteArray("/data/a b.avi") << QStringLiteral("/data/a b.avi") << true;
    // The literal is split after \x9f because the hex escape would otherwise take in the following
    // e.
    QTest::newRow("valid UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe5\x90\x8d \xf0\x9f\x98\x80")
                                 << QString::fromUtf8("Grüße 名 \xf0\x9f\x98\x80") << true;
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.bin") << (QStringLiteral("caf") + held(0xe9) + QStringLiteral(".bin")) << false;
    QTest::newRow("lead byte without its continuation")
        << QByteArray("x\xc3(") << (QStringLiteral("x") + held(0xc3) + QStringLiteral("(")) << false;
    QTest::newRow("cut short at the end") << QByteArray("a\xe5\x90") << (QStringLiteral("a") + held(0xe5) + held(0x90)) << false;
    // Decoded leniently, these two bytes would give 0x2f, a path separator.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << (held(0xc0) + held(0xaf)) << false;
    // An encoded surrogate must not read as the held-byte character it spells.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xb3\xa9") << (held(0xed) + held(0xb3) + held(0xa9)) << false;
    // These four bytes would spell 0x110000, one past the last code point.
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << (held(0xf4) + held(0x90) + held(0x80) + held(0x80)) << false;
    QTest::newRow("every high byte alone") << QByteArray("\x80\xbf\xf5\xff")
                                           << (held(0x80) + held(0xbf) + held(0xf5) + held(0xff)) << false;
}

void TestFileNameBytes::decodesAndGivesBackSameBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, wellFormed);
    QCOMPARE(isWellFormedUtf8(bytes), wellFormed);
    QCOMPARE(fileNameFromBytes(bytes), text);
    QCOMPARE(fileNameToBytes(text), bytes);
}

QTEST_APPLESS_MAIN(TestFileNameBytes)
#include "tst_file_name_bytes.moc"
