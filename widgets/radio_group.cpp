#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quarnel {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(6, 0, 6, 0);
    column_->setSpacing(0);
    // The group itself never has the focus: its items stand in its place in the keyboard order, so
    // the focus lands on an item at once and a screen reader hears the item, inside its group.
    // (Handing the focus on from the group would announce the group last, as if it held it.)
    setFocusPolicy(Qt::NoFocus);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        pendingIndex_ = id;
        emit clicked();
    });
    connect(buttons_, &QButtonGroup::idToggled, this, [this] { updateTabStop(); });
}

// Tab enters the group on its selected item (the first when none is), as in any radio group:
// entering on another item would let Space select it unseen. The arrows move from there.
QAbstractButton* RadioGroup::tabStop() const
{
    QAbstractButton* checked = buttons_->checkedButton();
    return checked ? checked : buttons_->button(0);
}

void RadioGroup::updateTabStop()
{
    QAbstractButton* stop = tabStop();
    for (QAbstractButton* button : buttons_->buttons())
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::setItems(const QStringList& items)
{
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    // New widgets join the end of the keyboard order, the items in their order; the owner puts
    // them where the group belongs.
    QWidget* previous = nullptr;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        buttons_->addButton(button, i);
        column_->addWidget(button);
        if (previous != nullptr)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The form may choose the item before it lists the items.
    setItemIndex(pendingIndex_);
    updateTabStop();
}

QList<QAbstractButton*> RadioGroup::itemButtons() const
{
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < items_.size(); ++i)
        buttons << buttons_->button(i);
    return buttons;
}

int RadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    pendingIndex_ = index;
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

}  // namespace quarnel
