/*
 * Reports a click when a left press is followed by a left release inside the label; releasing
 * outside it cancels the click.
 */
#include "platform/click_label.h"

#include <QMouseEvent>

namespace quarnel {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace quarnel
