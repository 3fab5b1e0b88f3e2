#include "widgets/click_label.h"

#include <QResizeEvent>

namespace quarnel {

ClickLabel::ClickLabel(QWidget* parent) : QAbstractButton(parent), label_(new QLabel(this))
{
    setFocusPolicy(Qt::NoFocus);
    // Drawn over the window's own colours like any label, not in a button's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClickLabel::resizeEvent(QResizeEvent* event)
{
    label_->resize(event->size());
}

}  // namespace quarnel
