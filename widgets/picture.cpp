#include "widgets/picture.h"

#include "widgets/png_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace quarnel {

namespace {

QAccessibleInterface* decorationInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("quarnel::Picture") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

QPixmap PictureHolder::picture(const QWidget* owner) const
{
    if (pending_) {
        pending_ = false;
        if (std::optional<QPixmap> read = loadPicture(file_, owner->devicePixelRatioF()))
            picture_ = *read;
    }
    return picture_;
}

void PictureHolder::set(QWidget* owner, const QPixmap& picture)
{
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

void Picture::describeToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(decorationInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Connected first, so the click look is shown before anything clicked() starts.
    connect(this, &QAbstractButton::clicked, this, [this] { emit lookChanged(ButtonLook::Click); });
}

// The ring is drawn over the picture's edge, dark outside and light inside, so it shows on any
// skin without a box of its own around the button.
void PictureButton::paintEvent(QPaintEvent*)
{
    holder_.draw(this);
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
