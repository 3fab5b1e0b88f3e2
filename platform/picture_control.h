// A picture control: draws its picture from the top-left corner at the picture's own size, clipped
// at its edges, over whatever lies beneath; reports clicks and the pointer entering and leaving.
// Clicks come from QAbstractButton; like the desktop library's picture controls it never takes
// the keyboard focus.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace quarnel {

class PictureControl : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    // A hint text kept with the control; hint display is off in this program, so it is not shown.
    Q_PROPERTY(QString hint READ hint WRITE setHint)

public:
    explicit PictureControl(QWidget* parent = nullptr);

    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }

    // Replaces the picture with the PNG file at `path`; on failure keeps the old one and returns false.
    bool loadFromFile(const QString& path);

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap picture_;
    QString hint_;
};

}  // namespace quarnel
