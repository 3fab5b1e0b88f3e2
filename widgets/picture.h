// The pictures of the window: drawn from the top-left corner at their own size, clipped at the
// edges, over whatever lies beneath. Picture is a decoration (no input, no focus, a graphic for
// screen readers); PictureButton is a button that shows a picture.
#pragma once

#include "skins/button_looks.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

namespace quarnel {

class Picture : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    // The picture file to show, as the form names it (a built-in ":/..." picture).
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit Picture(QWidget* parent = nullptr);

    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    // Replaces the picture with the PNG file at `path` (its "@2x" file on a high-density screen,
    // see png_picture.h); on failure keeps the old one and returns false.
    bool loadFromFile(const QString& path);
    QString pictureFile() const { return pictureFile_; }
    void setPictureFile(const QString& path);

    // Registers the accessibility interface of decorations: a graphic, not a control.
    static void describeToScreenReaders();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QString pictureFile_;
};

// Reports clicks and the look it takes as the pointer comes, goes and clicks. It takes the
// keyboard focus with Tab only (a click leaves the focus where it was), is pressed with Space, and
// shows its focus as a ring drawn over the picture's edge.
class PictureButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    // A hint text kept with the control; hint display is off in this program, so it is not shown.
    Q_PROPERTY(QString hint READ hint WRITE setHint)

public:
    explicit PictureButton(QWidget* parent = nullptr);

    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    bool loadFromFile(const QString& path);
    QString pictureFile() const { return pictureFile_; }
    void setPictureFile(const QString& path);
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }

    // How far the focus ring reaches in from the edge, in pixels.
    static constexpr int kFocusRingWidth = 3;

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
    QString pictureFile_;
    QString hint_;
};

}  // namespace quarnel
