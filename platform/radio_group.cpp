/*
 * Shows a column of radio buttons whose ids are their positions in the item list. pendingIndex_
 * keeps the last index set or clicked, so setItems can apply a choice made before the items
 * existed.
 */
#include "platform/radio_group.h"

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
    // setChecked does not raise idClicked, so setItemIndex emits no clicked signal.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        pendingIndex_ = id;
        emit clicked();
    });
}

void RadioGroup::setItems(const QStringList& items)
{
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        buttons_->addButton(button, i);
        column_->addWidget(button);
    }
    // The form may choose the item before it lists the items.
    setItemIndex(pendingIndex_);
}

int RadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index without a button, such as 3 in a list of three, unchecks the current one but stays
    // pending for the next setItems.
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
