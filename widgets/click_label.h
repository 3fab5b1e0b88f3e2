// A label that reports a click with the left mouse button. The click comes from QAbstractButton,
// the look from a QLabel inside that fills it; like a label it never takes the keyboard focus.
#pragma once

#include <QAbstractButton>
#include <QLabel>

namespace quarnel {

class ClickLabel : public QAbstractButton {
    Q_OBJECT
    // The label's own text: a button's text would also make an "&" in it a keyboard shortcut.
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    explicit ClickLabel(QWidget* parent = nullptr);

    QString text() const { return label_->text(); }
    void setText(const QString& text) { label_->setText(text); }
    bool wordWrap() const { return label_->wordWrap(); }
    void setWordWrap(bool on) { label_->setWordWrap(on); }
    Qt::Alignment alignment() const { return label_->alignment(); }
    void setAlignment(Qt::Alignment alignment) { label_->setAlignment(alignment); }

protected:
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_;
};

}  // namespace quarnel
