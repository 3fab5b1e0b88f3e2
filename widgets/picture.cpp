#include "widgets/picture.h"

#include "widgets/png_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace quarnel {

namespace {

// Both picture widgets keep their picture in a QPixmap and are repainted when it changes.
void showPicture(QWidget* widget, QPixmap& slot, const QPixmap& picture)
{
    slot = picture;
    widget->update();
}

bool load(QWidget* widget, QPixmap& slot, const QString& path)
{
    const std::optional<QPixmap> picture = loadPicture(path, widget->devicePixelRatioF());
    if (!picture)
        return false;
    showPicture(widget, slot, *picture);
    return true;
}

void drawPicture(QWidget* widget, const QPixmap& picture)
{
    if (picture.isNull())
        return;
    QPainter painter(widget);
    painter.drawPixmap(0, 0, picture);
}

QAccessibleInterface* decorationInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("quarnel::Picture") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Picture::describeToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(decorationInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

void Picture::setPicture(const QPixmap& picture)
{
    showPicture(this, picture_, picture);
}

bool Picture::loadFromFile(const QString& path)
{
    return load(this, picture_, path);
}

void Picture::setPictureFile(const QString& path)
{
    pictureFile_ = path;
    load(this, picture_, path);
}

void Picture::paintEvent(QPaintEvent*)
{
    drawPicture(this, picture_);
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Connected first, so the click look is shown before anything clicked() starts.
    connect(this, &QAbstractButton::clicked, this, [this] { emit lookChanged(ButtonLook::Click); });
}

void PictureButton::setPicture(const QPixmap& picture)
{
    showPicture(this, picture_, picture);
}

bool PictureButton::loadFromFile(const QString& path)
{
    return load(this, picture_, path);
}

void PictureButton::setPictureFile(const QString& path)
{
    pictureFile_ = path;
    load(this, picture_, path);
}

// The ring is drawn over the picture's edge, dark outside and light inside, so it shows on any
// skin without a box of its own around the button.
void PictureButton::paintEvent(QPaintEvent*)
{
    drawPicture(this, picture_);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0, 0, 0, 220), 2));
    painter.drawRoundedRect(outer, 5, 5);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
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
