#include "widgets/click_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace quarnel {

ClickLabel::ClickLabel(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // Drawn over the window's own colours like any label, not in a button's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void ClickLabel::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    update();
}

void ClickLabel::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void ClickLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

// As QLabel draws plain text.
int ClickLabel::textFlags() const
{
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment_);
    return int(aligned) | (wordWrap_ ? Qt::TextWordWrap : 0)
        | (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
}

void ClickLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), textFlags(), palette(), isEnabled(), text_,
                          foregroundRole());
    if (!hasFocus())
        return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->itemTextRect(fontMetrics(), contentsRect(), textFlags(), isEnabled(), text_)
                     .adjusted(-1, 0, 1, 0)
                     .intersected(rect());
    focus.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

}  // namespace quarnel
