/*
 * Finds the span of text at, before or after an offset, for one kind of boundary. textSpan settles
 * the offset, then pieceStarts cuts the whole text into adjoining pieces, given as an ascending
 * list of starts closed by the text's length. A binary search picks the piece holding the offset,
 * and the side asked for shifts that by one. Nothing is kept between calls.
 */
#include "widgets/text_boundaries.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace quarnel {

namespace {

// Where the pieces begin, then the text's end: 0, ..., text.size(). Each step of the finder moves
// on, and a step that does not ends the pass.
std::vector<int> finderStarts(const QString& text, QTextBoundaryFinder::BoundaryType type)
{
    std::vector<int> starts{0};
    QTextBoundaryFinder finder(type, text);
    for (qsizetype next = finder.toNextBoundary(); next > starts.back(); next = finder.toNextBoundary())
        starts.push_back(int(next));
    // The closing entry must be the text's length, even if the finder stops short of it, since the
    // list's last piece ends there.
    if (starts.back() != text.size())
        starts.push_back(int(text.size()));
    return starts;
}

enum class SignKind { Word, Blank, Other };

SignKind signKind(const QString& text, int at)
{
    const char32_t c = text.at(at).isHighSurrogate() && at + 1 < text.size()
        ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
        : text.at(at).unicode();
    if (QChar::isSpace(c))
        return SignKind::Blank;
    // Connector punctuation counts as part of a word, so "foo_bar" stays one word.
    if (QChar::isLetterOrNumber(c) || QChar::isMark(c) || QChar::category(c) == QChar::Punctuation_Connector)
        return SignKind::Word;
    return SignKind::Other;
}

// A word begins where a character that is not blank follows one of another kind.
std::vector<int> wordStarts(const QString& text)
{
    const std::vector<int> characters = finderStarts(text, QTextBoundaryFinder::Grapheme);
    std::vector<int> starts{0};
    // The last entry is the text's end, with no character to read there, so the loop stops before
    // it. "a/b c" gives 0, 1, 2, 4, 5: the blank at 3 stays with "b".
    for (std::size_t i = 1; i + 1 < characters.size(); ++i) {
        const SignKind kind = signKind(text, characters[i]);
        const SignKind before = signKind(text, characters[i - 1]);
        if (kind != SignKind::Blank && kind != before)
            starts.push_back(characters[i]);
    }
    starts.push_back(int(text.size()));
    return starts;
}

std::vector<int> pieceStarts(const QString& text, QAccessible::TextBoundaryType boundary)
{
    switch (boundary) {
    case QAccessible::CharBoundary: return finderStarts(text, QTextBoundaryFinder::Grapheme);
    case QAccessible::WordBoundary: return wordStarts(text);
    case QAccessible::SentenceBoundary: return finderStarts(text, QTextBoundaryFinder::Sentence);
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary: break;
    }
    return {0, int(text.size())};
}

}  // namespace

TextSpan textSpan(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side)
{
    const int length = int(text.size());
    // Must come before the range check, which turns away other negative offsets.
    if (offset == -1)
        offset = length;
    if (length == 0 || offset < 0 || offset > length)
        return {};
    if (boundary == QAccessible::NoBoundary)
        return side == TextSide::At ? TextSpan{0, length} : TextSpan{};

    const std::vector<int> starts = pieceStarts(text, boundary);
    const int pieces = int(starts.size()) - 1;
    // The piece holding the offset; at the end, none for a character, else the last one.
    int piece = int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    // The search gives `pieces` here, one past the last piece. Keeping that for characters lets
    // Before reach the last character.
    if (offset == length)
        piece = boundary == QAccessible::CharBoundary ? pieces : pieces - 1;
    if (side == TextSide::Before)
        --piece;
    else if (side == TextSide::After)
        ++piece;
    if (piece < 0 || piece >= pieces)
        return {};
    return {starts[std::size_t(piece)], starts[std::size_t(piece) + 1]};
}

}  // namespace quarnel
