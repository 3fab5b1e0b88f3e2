/*
 * Shows a pixmap, handed over or read from a PNG file at once, and turns pointer and click events
 * into look signals. Loading ends in setPicture, so both ways request the repaint.
 */
#include "widgets/picture_control.h"

#include "widgets/png_picture.h"

#include <QPainter>

namespace quarnel {

PictureControl::PictureControl(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Connected first, so the click look is shown before anything clicked() starts.
    connect(this, &QAbstractButton::clicked, this, [this] { emit lookChanged(ButtonLook::Click); });
}

void PictureControl::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

bool PictureControl::loadFromFile(const QString& path)
{
    // Reads exactly this path at the call: no "@2x" variant is tried and nothing read ahead is
    // used.
    const std::optional<QImage> image = readPngPicture(path);
    if (!image)
        return false;
    setPicture(QPixmap::fromImage(*image));
    return true;
}

void PictureControl::paintEvent(QPaintEvent*)
{
    // Without a picture nothing is painted, and what lies beneath shows through.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void PictureControl::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit lookChanged(ButtonLook::Enter);
}

void PictureControl::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit lookChanged(ButtonLook::Default);
}

}  // namespace quarnel
