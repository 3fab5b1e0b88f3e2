/*
 * Holds a widget's pixmap, either set directly or decoded from a named file on first need, and
 * paints it. The widgets pass themselves to the holder, which takes the pixel ratio from them and
 * asks them to repaint. The button adds look signals, a focus ring and accessibility events on
 * top.
 */
#include "widgets/picture.h"

#include "widgets/focus_ring.h"
#include "widgets/png_picture.h"

#include <QAccessible>
#include <QPainter>

namespace quarnel {

QPixmap PictureHolder::picture(const QWidget* owner) const
{
    if (pending_) {
        // Cleared before reading, so a file that cannot be read is tried once rather than at every
        // repaint; the earlier picture then stays.
        pending_ = false;
        if (std::optional<QPixmap> read = loadPicture(file_, owner->devicePixelRatioF()))
            picture_ = *read;
    }
    return picture_;
}

void PictureHolder::set(QWidget* owner, const QPixmap& picture)
{
    // Cancels a file still waiting to be read, which would otherwise replace this picture at the
    // next paint.
    pending_ = false;
    picture_ = picture;
    owner->update();
}

bool PictureHolder::load(QWidget* owner, const QString& path)
{
    const std::optional<QPixmap> picture = loadPicture(path, owner->devicePixelRatioF());
    if (!picture)
        return false;
    set(owner, *picture);
    return true;
}

void PictureHolder::setFile(QWidget* owner, const QString& path)
{
    file_ = path;
    pending_ = true;
    owner->update();
}

void PictureHolder::draw(QWidget* owner) const
{
    const QPixmap shown = picture(owner);
    if (shown.isNull())
        return;
    QPainter painter(owner);
    painter.drawPixmap(0, 0, shown);
}

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Connected first, so the click look is shown before anything clicked() starts.
    connect(this, &QAbstractButton::clicked, this, [this] { emit lookChanged(ButtonLook::Click); });
}

// The ring is drawn over the picture's edge, so it shows on any skin without a box of its own
// around the button.
void PictureButton::paintEvent(QPaintEvent*)
{
    // The holder's own painter on this widget has ended when draw returns; only then may the
    // ring's painter begin, as a widget takes one at a time.
    holder_.draw(this);
    if (!hasFocus())
        return;
    QPainter painter(this);
    drawFocusRing(painter, QRectF(rect()), 5);
}

void PictureButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    // Stored before the events go out, so whoever calls isSelected() in response gets the new
    // value.
    selected_ = selected;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true on deselection too.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (selected) {
        QAccessibleEvent chosen(this, QAccessible::Selection);
        QAccessible::updateAccessibility(&chosen);
    }
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);  // it names the panel shown
    QAccessible::updateAccessibility(&described);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit lookChanged(ButtonLook::Enter);
}

void PictureButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit lookChanged(ButtonLook::Default);
}

}  // namespace quarnel
