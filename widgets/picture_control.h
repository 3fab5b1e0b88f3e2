// A picture control: draws its picture from the top-left corner at the picture's own size, clipped
// at its edges, over whatever lies beneath; reports clicks and the look it takes as the pointer
// comes, goes and clicks. Clicks come from QAbstractButton; it never takes the keyboard focus.
#pragma once

#include "skins/button_looks.h"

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
    // Enter when the pointer comes onto it, Default when the pointer leaves, Click when clicked
    // (before clicked() is emitted).
    void lookChanged(quarnel::ButtonLook look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap picture_;
    QString hint_;
};

}  // namespace quarnel
