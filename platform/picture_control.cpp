#include "platform/picture_control.h"

#include "platform/png_picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace quarnel {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void PictureControl::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

bool PictureControl::loadFromFile(const QString& path)
{
    const std::optional<QImage> image = readPngPicture(path);
    if (!image)
        return false;
    setPicture(QPixmap::fromImage(*image));
    return true;
}

void PictureControl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void PictureControl::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureControl::enterEvent(QEnterEvent*)
{
    emit mouseEntered();
}

void PictureControl::leaveEvent(QEvent*)
{
    emit mouseLeft();
}

}  // namespace quarnel
