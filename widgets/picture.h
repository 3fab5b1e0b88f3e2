// The pictures of the window: drawn from the top-left corner at their own size, clipped at the
// edges, over whatever lies beneath. Picture is a decoration (no input, no focus, a graphic for
// screen readers); PictureButton is a button that shows a picture.
#pragma once

#include "skins/button_looks.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace quarnel {

// What both picture widgets hold: the picture shown, or the file of one still to be read. A
// picture the form names is read when it is first needed, so that one a skin replaces at once is
// never decoded, and the window is built without waiting for the decoding.
class PictureHolder {
public:
    // The picture, read now when its file is still to be read.
    QPixmap picture(const QWidget* owner) const;
    void set(QWidget* owner, const QPixmap& picture);
    // Replaces the picture with the PNG file at `path` (its "@2x" file on a high-density screen,
    // see png_picture.h); on failure keeps the old one and returns false.
    bool load(QWidget* owner, const QString& path);
    // The file to read when the picture is first needed.
    void setFile(QWidget* owner, const QString& path);
    QString file() const { return file_; }
    void draw(QWidget* owner) const;

private:
    mutable QPixmap picture_;
    mutable bool pending_ = false;
    QString file_;
};

class Picture : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    // The picture file to show, as the form names it (a built-in ":/..." picture).
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit Picture(QWidget* parent = nullptr);

    QPixmap picture() const { return holder_.picture(this); }
    void setPicture(const QPixmap& picture) { holder_.set(this, picture); }
    // See PictureHolder.
    bool loadFromFile(const QString& path) { return holder_.load(this, path); }
    QString pictureFile() const { return holder_.file(); }
    void setPictureFile(const QString& path) { holder_.setFile(this, path); }

protected:
    void paintEvent(QPaintEvent*) override { holder_.draw(this); }

private:
    PictureHolder holder_;
};

// Reports clicks and the look it takes as the pointer comes, goes and clicks. It takes the
// keyboard focus with Tab only (a click leaves the focus where it was), is pressed with Space, and
// shows its focus as a ring drawn over the picture's edge (focus_ring.h). It is a page tab to
// screen readers (screen_reader.h), selected while the panel it chooses is shown.
class PictureButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    // A hint text kept with the control; hint display is off in this program, so it is not shown.
    Q_PROPERTY(QString hint READ hint WRITE setHint)

public:
    explicit PictureButton(QWidget* parent = nullptr);

    QPixmap picture() const { return holder_.picture(this); }
    void setPicture(const QPixmap& picture) { holder_.set(this, picture); }
    // See PictureHolder.
    bool loadFromFile(const QString& path) { return holder_.load(this, path); }
    QString pictureFile() const { return holder_.file(); }
    void setPictureFile(const QString& path) { holder_.setFile(this, path); }
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }
    // The panel it shows, named to screen readers while it is selected.
    QWidget* page() const { return page_; }
    void setPage(QWidget* page) { page_ = page; }
    bool isSelected() const { return selected_; }
    // Marks the button as the one whose panel is shown, and tells screen readers when that changes.
    void setSelected(bool selected);

signals:
    // Enter when the pointer comes onto it, Default when the pointer leaves, Click when clicked
    // (before clicked() is emitted).
    void lookChanged(quarnel::ButtonLook look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PictureHolder holder_;
    QString hint_;
    bool selected_ = false;
    QPointer<QWidget> page_;
};

}  // namespace quarnel
