// The pieces of a field's text that a screen reader asks for as the caret moves: the character,
// word, sentence, line or paragraph at, before or after an offset. Plain functions over the text,
// each a bounded pass, so that no question can keep the program busy.
#pragma once

#include <QAccessible>
#include <QString>

namespace quarnel {

// A piece of text, [start, end) in UTF-16 units; both -1 when there is no such piece.
struct TextSpan {
    int start = -1;
    int end = -1;
    bool found() const { return start >= 0; }
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

enum class TextSide { Before, At, After };

// The piece of `text` of the kind `boundary` at `offset` (0 to text.size(); -1 stands for the end),
// or the one before or after it. A character is a grapheme cluster (a surrogate pair, a letter with
// its accents); a word is a run of letters, digits and marks, or a run of other signs (a "/", a
// "."), with the blanks that follow it, so the words of a path are where Ctrl+Left and Ctrl+Right
// stop in the field; a field has one line, which is also its paragraph. At the end of the text
// there is no character, and the word, sentence or line is the last one. An offset inside a
// surrogate pair belongs to its character. An offset out of range, empty text and a side without
// a piece give no span.
TextSpan textSpan(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side);

}  // namespace quarnel
