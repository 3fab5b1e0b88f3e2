// What a screen reader reads of a line edit's text, asked as Orca asks it: every boundary at
// offsets across empty, blank, path-like and non-ASCII texts. A question that never returns ends
// the test program (Qt 6.4's own answer to a word question loops for good).
#include "widgets/screen_reader.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quarnel;

// Makes the enum usable as a test column type, in addColumn() and in QFETCH.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

namespace {

// Picks which of the three text questions a table row asks. It travels through the table as an
// int, and pieces() casts it back.
enum class Side { Before, At, After };

// The literals hold UTF-8 bytes, but offsets in these tests count the UTF-16 units of the
// resulting QString: the Greek ά is two bytes and one unit.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Ends the program when one question takes longer than a screen reader waits for an answer.
class Deadline {
public:
    // The watcher thread starts inside the initialiser list and reads done_ at once, so done_ has
    // to be declared, and thereby initialised, before watcher_. Only the pointer to the question
    // is kept, so the text must outlive this object.
    explicit Deadline(const char* question) : watcher_([this, question] {
        for (int tenths = 0; tenths < 100; ++tenths) {
            if (done_)
                return;
            // Sleeping in 100 steps of 100 ms gives the 10 s limit and still lets the thread
            // notice an answer soon. The destructor may wait for the current step to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A call stuck in a loop cannot be interrupted from another thread, so the whole process
        // is aborted. The message names the question that hung.
        qFatal("no answer within 10 s to %s", question);
    })
    {
    }
    ~Deadline()
    {
        // The flag must be set before the join; otherwise the join would wait out the limit and
        // the watcher would abort the program.
        done_ = true;
        watcher_.join();
    }

private:
    // Atomic because the test thread writes it while the watcher reads it.
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

}  // namespace

class TestLineEditText : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the test slots, so every interface queried below is obtained
    // after this setup.
    void initTestCase() { describeControlsToScreenReaders(); }
    void pieces_data();
    void pieces();
    void everyOffsetAnswers_data();
    void everyOffsetAnswers();
    void oneRunOfAttributes();
    void caretOffsetAndPasswords();
};

// Each row is a question and its expected answer. A piece covers start up to but not including
// end, and "no piece" is an empty string with -1 for both.
void TestLineEditText::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const auto word = QAccessible::WordBoundary;
    const auto character = QAccessible::CharBoundary;
    const auto line = QAccessible::LineBoundary;
    auto row = [](const char* name, const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                  Side side, const QString& piece, int start, int end) {
        // The values must be streamed in the order and with the types of the columns above, hence
        // the cast of side to int.
        QTest::newRow(name) << text << offset << boundary << int(side) << piece << start << end;
    };
    auto none = [&](const char* name, const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                    Side side) { row(name, text, offset, boundary, side, QString(), -1, -1); };

    // The words of the path start at 0 "/", 1 "tmp", 4 "/", 5 "files", 10 "/", 11 "video", 16 "."
    // and 17 "avi"; 20 is the end.
    const QString path = u("/tmp/files/video.avi");  // 20 units
    row("path: word at the start", path, 0, word, Side::At, u("/"), 0, 1);
    row("path: word at a folder", path, 2, word, Side::At, u("tmp"), 1, 4);
    row("path: word at a slash", path, 4, word, Side::At, u("/"), 4, 5);
    row("path: word at the extension", path, 17, word, Side::At, u("avi"), 17, 20);
    // At the end, a word question still answers with the last word, whereas a character question
    // there finds nothing.
    row("path: word at the end", path, 20, word, Side::At, u("avi"), 17, 20);
    row("path: word at -1 (the end)", path, -1, word, Side::At, u("avi"), 17, 20);
    row("path: word before the extension", path, 17, word, Side::Before, u("."), 16, 17);
    // "Before" is counted from the word that an "at" question would give. At 20 that is "avi", so
    // the answer is the dot and not "avi" itself.
    row("path: word before the end", path, 20, word, Side::Before, u("."), 16, 17);
    row("path: word after the dot", path, 16, word, Side::After, u("avi"), 17, 20);
    none("path: no word after the last", path, 18, word, Side::After);
    none("path: no word before the first", path, 0, word, Side::Before);
    row("path: last character", path, 19, character, Side::At, u("i"), 19, 20);
    none("path: no character at the end", path, 20, character, Side::At);
    row("path: character before the end", path, 20, character, Side::Before, u("i"), 19, 20);
    none("path: no character after the last", path, 19, character, Side::After);
    row("path: character after the first", path, 0, character, Side::After, u("t"), 1, 2);
    row("path: line at the start", path, 0, line, Side::At, path, 0, 20);
    row("path: line at the end", path, 20, line, Side::At, path, 0, 20);
    none("path: no line before", path, 5, line, Side::Before);
    none("path: no line after", path, 5, line, Side::After);
    row("path: paragraph", path, 9, QAccessible::ParagraphBoundary, Side::At, path, 0, 20);
    row("path: sentence", path, 9, QAccessible::SentenceBoundary, Side::At, path, 0, 20);
    row("path: no boundary", path, 7, QAccessible::NoBoundary, Side::At, path, 0, 20);
    none("path: offset past the end", path, 21, word, Side::At);
    none("path: character past the end", path, 25, character, Side::Before);
    none("path: offset below -2", path, -7, line, Side::At);

    // The boundary's number in the name keeps the three rows apart.
    for (QAccessible::TextBoundaryType boundary : {character, word, line})
        none(qPrintable(u("empty text: %1").arg(int(boundary))), QString(), 0, boundary, Side::At);

    const QString blanks = u("a file with  two blanks.avi");
    row("blanks: a blank goes with the word before it", blanks, 1, word, Side::At, u("a "), 0, 2);
    row("blanks: two blanks", blanks, 12, word, Side::At, u("with  "), 7, 13);
    row("blanks: word after two blanks", blanks, 8, word, Side::After, u("two "), 13, 17);
    row("blanks: the dot of a name", blanks, 23, word, Side::At, u("."), 23, 24);
    // Blanks with no word in front of them form a piece of their own.
    row("only blanks", u("   "), 1, word, Side::At, u("   "), 0, 3);
    row("leading blanks", u("  x"), 0, word, Side::At, u("  "), 0, 2);
    row("slashes only", u("///"), 2, word, Side::At, u("///"), 0, 3);

    const QString greek = u("Ελληνικά αρχεία.txt");
    row("Greek: word", greek, 3, word, Side::At, u("Ελληνικά "), 0, 9);
    row("Greek: character", greek, 7, character, Side::At, u("ά"), 7, 8);
    const QString cjk = u("名前/ファイル.bin");
    row("CJK: word", cjk, 1, word, Side::At, u("名前"), 0, 2);
    row("CJK: word after the slash", cjk, 2, word, Side::After, u("ファイル"), 3, 7);
    row("CJK: character", cjk, 4, character, Side::At, u("ァ"), 4, 5);
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the \x80 escape.
    const QString emoji = u("a\xf0\x9f\x98\x80" "b.txt");  // the emoji is a surrogate pair, units 1 and 2
    row("emoji: character", emoji, 1, character, Side::At, u("\xf0\x9f\x98\x80"), 1, 3);
    // Offset 2 is the second half of the pair; the answer must widen to 1..3 rather than cut the
    // character in two.
    row("emoji: inside the pair", emoji, 2, character, Side::At, u("\xf0\x9f\x98\x80"), 1, 3);
    row("emoji: character after the first", emoji, 0, character, Side::After, u("\xf0\x9f\x98\x80"), 1, 3);
    row("emoji: character before the next", emoji, 3, character, Side::Before, u("\xf0\x9f\x98\x80"), 1, 3);
    row("emoji: word", emoji, 2, word, Side::At, u("\xf0\x9f\x98\x80"), 1, 3);
    row("emoji: word after it", emoji, 1, word, Side::After, u("b"), 3, 4);
    // The e and its combining accent are two units but one character, so the piece is 0..2.
    row("accent: a letter and its mark", u("e\xcc\x81t\xc3\xa9"), 0, character, Side::At, u("e\xcc\x81"), 0, 2);
}

// The piece asked for, through the interface a screen reader reaches.
void TestLineEditText::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, side);
    QLineEdit edit(text);
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(reader);
    // -9 is neither an offset nor the -1 of "no piece", so an answer that leaves start or end
    // unwritten fails the comparison.
    int start = -9;
    int end = -9;
    QString piece;
    {
        // The inner scope stops the watch as soon as the question is answered, and the row's name
        // tells which one hung.
        const Deadline deadline(QTest::currentDataTag());
        switch (Side(side)) {
        case Side::Before: piece = reader->textBeforeOffset(offset, boundary, &start, &end); break;
        case Side::At: piece = reader->textAtOffset(offset, boundary, &start, &end); break;
        case Side::After: piece = reader->textAfterOffset(offset, boundary, &start, &end); break;
        }
    }
    QTEST(piece, "piece");
    QTEST(start, "start");
    QTEST(end, "end");
}

void TestLineEditText::everyOffsetAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("path") << u("/tmp/files/video.avi");
    QTest::newRow("blanks and dots") << u("  a .. b  ");
    // Two surrogate pairs side by side and a combining accent test offsets that fall inside a
    // character.
    QTest::newRow("mixed scripts") << u("Ελλη/名前 \xf0\x9f\x98\x80\xf0\x9f\x98\x80.e\xcc\x81x");
    QTest::newRow("one character") << u("x");
}

// Every question at every offset returns, with a piece inside the text that holds the offset
// (at), ends at or before it (before) or starts after it (after); the words cover the text.
void TestLineEditText::everyOffsetAnswers()
{
    QFETCH(QString, text);
    QLineEdit edit(text);
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(reader);
    const int length = int(text.size());
    // End of the stretch of words joined so far from offset 0.
    int covered = 0;
    for (QAccessible::TextBoundaryType boundary :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
        for (int offset = -1; offset <= length; ++offset) {
            // -1 stands for the end of the text, so the checks compare against the length instead.
            const int at = offset < 0 ? length : offset;
            int start = 0;
            int end = 0;
            // A new deadline for each offset, shared by its three questions.
            const Deadline deadline("a question at every offset");
            const QString piece = reader->textAtOffset(offset, boundary, &start, &end);
            if (start >= 0) {
                QCOMPARE(piece, text.mid(start, end - start));
                // at may equal end because a question at the end of the text can answer with the
                // last piece.
                QVERIFY2(start <= at && at <= end && start < end, qPrintable(QString::number(offset)));
                // Only a word starting exactly where the previous one ended extends the stretch.
                // In the path, offset -1 comes first and gives "avi" at 17, which is ignored while
                // covered is 0. A gap between words would leave covered stuck short of the length.
                if (boundary == QAccessible::WordBoundary && start == covered)
                    covered = end;
            } else {
                QVERIFY(piece.isEmpty() && end == -1);
            }
            reader->textBeforeOffset(offset, boundary, &start, &end);
            QVERIFY(start == -1 || (start < end && end <= at));
            reader->textAfterOffset(offset, boundary, &start, &end);
            QVERIFY(start == -1 || (start > at - 1 && start < end && end <= length));
        }
    }
    QCOMPARE(covered, length);
}

// A screen reader reads the text in runs of attributes: the whole text is one, so nothing is left
// out at its end.
void TestLineEditText::oneRunOfAttributes()
{
    QLineEdit edit(u("video.avi"));
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    int start = 0;
    int end = 0;
    // 9 is the position after the last character and still belongs to the run; 10 lies outside the
    // text.
    for (int offset : {0, 4, 9}) {
        reader->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 9);
    }
    reader->attributes(10, &start, &end);
    QCOMPARE(start, -1);
}

// -2 asks at the caret; a password field tells no piece of its text.
void TestLineEditText::caretOffsetAndPasswords()
{
    QLineEdit edit(u("one two"));
    // The caret stands before the "w", inside "two" (units 4 to 7).
    edit.setCursorPosition(5);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
    int start = 0;
    int end = 0;
    QCOMPARE(accessible->textInterface()->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), u("two"));
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().editable);
    // The same interface object is asked again after the change, so its answers must follow the
    // field's current echo mode.
    edit.setEchoMode(QLineEdit::Password);
    QVERIFY(accessible->state().passwordEdit);
    // One star for each of the seven characters: the value gives away the length but no letters.
    QCOMPARE(accessible->text(QAccessible::Value), u("*******"));
    QCOMPARE(accessible->textInterface()->textAtOffset(1, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(accessible->textInterface()->text(0, 7), QString());
    QCOMPARE(start, -1);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLineEditText)
#include "tst_line_edit_text.moc"
