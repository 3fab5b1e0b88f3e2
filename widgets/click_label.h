// A label that reports a click: drawn exactly as a QLabel with the same text, font and alignment,
// clicked with the left mouse button, or with Space or Enter once Tab has given it the focus (a
// click leaves the focus where it was). Screen readers read its text as its name.
#pragma once

#include <QAbstractButton>

namespace quarnel {

class ClickLabel : public QAbstractButton {
    Q_OBJECT
    // The label's own text: a button's text would also make an "&" in it a keyboard shortcut.
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    explicit ClickLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;

    QString text_;
    bool wordWrap_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace quarnel
