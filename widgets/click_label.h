// A label that reports a click: drawn exactly as a QLabel with the same text, font and alignment,
// clicked with the left mouse button, or with Space or Enter once Tab has given it the focus (a
// click leaves the focus where it was), which it shows as a ring around its text (focus_ring.h),
// drawn by a sibling above it, since a label set at the window's edge has no room for it.
// Screen readers hear its action as its name and its text as its description; without an action
// the text is its name.
#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace quarnel {

class ClickLabel : public QAbstractButton {
    Q_OBJECT
    // The label's own text: a button's text would also make an "&" in it a keyboard shortcut.
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    // What pressing it does, in words ("Choose skin").
    Q_PROPERTY(QString action READ action WRITE setAction)

public:
    explicit ClickLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    QString action() const { return action_; }
    void setAction(const QString& action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int textFlags() const;
    void describe();
    QRect textRect() const;
    void placeRing();

    QString text_;
    QString action_;
    QPointer<QWidget> ring_;  // shown while it has the focus
    bool wordWrap_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace quarnel
