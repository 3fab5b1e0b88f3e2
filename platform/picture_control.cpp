/*
 * Draws a pixmap unscaled and turns pointer crossings into signals. A picture set directly or
 * loaded from a PNG file goes through setPicture, which also schedules the repaint.
 */
#include "platform/picture_control.h"

#include "platform/png_picture.h"

#include <QPainter>

namespace quarnel {

PictureControl::PictureControl(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PictureControl::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

bool PictureControl::loadFromFile(const QString& path)
{
    // Decoded before picture_ is touched, so a failed read leaves the old picture showing.
    const std::optional<QImage> image = readPngPicture(path);
    if (!image)
        return false;
    setPicture(QPixmap::fromImage(*image));
    return true;
}

void PictureControl::paintEvent(QPaintEvent*)
{
    // Without a picture nothing is drawn.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void PictureControl::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit mouseEntered();
}

void PictureControl::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit mouseLeft();
}

}  // namespace quarnel
