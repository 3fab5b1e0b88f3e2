#include "widgets/click_label.h"

#include "widgets/focus_ring.h"

#include <QPainter>
#include <QStyle>

namespace quarnel {

namespace {

// The ring around a label's text: above the label, never in the way of the pointer.
class RingFrame : public QWidget {
public:
    explicit RingFrame(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFocusRing(painter, QRectF(rect()), 3);
    }
};

}  // namespace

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
    describe();
    update();
    placeRing();
}

void ClickLabel::setAction(const QString& action)
{
    action_ = action;
    describe();
}

void ClickLabel::describe()
{
    setAccessibleName(action_.isEmpty() ? text_ : action_);
    setAccessibleDescription(action_.isEmpty() ? QString() : text_);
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
}

QRect ClickLabel::textRect() const
{
    return style()->itemTextRect(fontMetrics(), contentsRect(), textFlags(), isEnabled(), text_).intersected(rect());
}

void ClickLabel::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    if (!ring_ && parentWidget())
        ring_ = new RingFrame(parentWidget());
    placeRing();
}

void ClickLabel::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    placeRing();
}

// Around the text with a pixel to spare; where that reaches past the label's parent (a label at
// the window's edge), the parent cuts that side off rather than the ring covering the text.
void ClickLabel::placeRing()
{
    if (!ring_)
        return;
    if (!hasFocus()) {
        ring_->hide();
        return;
    }
    const int reach = 2 * kFocusBandWidth + 1;
    const QRect around = textRect().translated(pos()).adjusted(-reach, -reach, reach, reach);
    ring_->setGeometry(around);
    ring_->raise();
    ring_->show();
}

}  // namespace quarnel
