#include "widgets/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace quarnel {

namespace {

// Room for the window buttons, the window icon and the margins of common title bars.
constexpr int kTitleBarExtra = 160;

}  // namespace

int widthForTitle(const QString& title)
{
    // Title bars use the desktop's font, often bold and larger than the window's 10 pixels.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0 && font.pointSizeF() < 11)
        font.setPointSizeF(11);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtra;
}

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    // QMessageBox sizes itself from its contents and ignores a minimum width; an empty item in
    // its own layout holds it open.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(widthForTitle(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

}  // namespace quarnel
