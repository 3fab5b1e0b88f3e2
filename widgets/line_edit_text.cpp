#include "widgets/line_edit_text.h"

#include "widgets/text_boundaries.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace quarnel {

namespace {

class LineEditText : public QAccessibleWidget,
                     public QAccessibleTextInterface,
                     public QAccessibleEditableTextInterface {
public:
    explicit LineEditText(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Value)
            text = shownText();
        if (text.isEmpty())
            text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Description)
            text = edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        QString newText = text;
        int position = 0;
        if (edit()->isReadOnly()
            || (edit()->validator() && edit()->validator()->validate(newText, position) != QValidator::Acceptable))
            return;
        edit()->setText(newText);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // --- Text ---
    QString text(int startOffset, int endOffset) const override
    {
        if (!readable() || startOffset > endOffset)
            return {};
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, TextSide::At, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, TextSide::Before, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, TextSide::After, start, end);
    }
    // A field has no attributes of its own: the whole text is one run.
    QString attributes(int offset, int* start, int* end) const override
    {
        const int count = characterCount();
        if (offset == -1)
            offset = count;
        const bool inside = offset >= 0 && offset <= count;
        *start = inside ? 0 : -1;
        *end = inside ? count : -1;
        return {};
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* start, int* end) const override
    {
        *start = *end = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = edit()->selectionEnd();
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int start, int end) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(start, end - start);
    }
    // From the caret's rectangle and the advance of the text between the caret and the offset:
    // a field holds one line.
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset))
            - metrics.horizontalAdvance(shown.left(edit()->cursorPosition()));
        QRect rect(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height());
        rect.moveTo(edit()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // --- Editing ---
    void deleteText(int startOffset, int endOffset) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!edit()->isReadOnly())
            edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // A password's characters are not told.
    bool readable() const { return edit()->echoMode() == QLineEdit::Normal; }
    QString shownText() const
    {
        switch (edit()->echoMode()) {
        case QLineEdit::Normal: return edit()->text();
        case QLineEdit::NoEcho: return {};
        case QLineEdit::Password:
        case QLineEdit::PasswordEchoOnEdit: break;
        }
        return QString(edit()->text().size(), QLatin1Char('*'));
    }
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side, int* start, int* end) const
    {
        TextSpan span;
        if (readable())
            span = textSpan(edit()->text(), offset == -2 ? cursorPosition() : offset, boundary, side);
        *start = span.start;
        *end = span.end;
        return span.found() ? edit()->text().mid(span.start, span.end - span.start) : QString();
    }
};

}  // namespace

QAccessibleInterface* lineEditTextInterface(QLineEdit* edit)
{
    return new LineEditText(edit);
}

}  // namespace quarnel
