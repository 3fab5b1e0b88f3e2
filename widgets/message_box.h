// The message boxes: Qt's, made wide enough that the window title is not cut.
#pragma once

#include <QMessageBox>

#include <memory>

namespace quarnel {

// A box that a short text would make narrower than its title; window managers cut such a title.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QWidget* parent);

// The least width that shows `title` whole in a title bar, beside the window buttons.
int widthForTitle(const QString& title);

}  // namespace quarnel
