// A radio group: a captioned box with one column of items, exactly one of which (or none) is
// selected. itemIndex is -1 when nothing is selected.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;

namespace quarnel {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);

    // The items' buttons, top to bottom; they take the group's place in the keyboard order, and
    // Tab stops only at the selected one (the first when none is).
    QList<QAbstractButton*> itemButtons() const;

    int itemIndex() const;
    // Selects the item; any index outside the items clears the selection.
    void setItemIndex(int index);

signals:
    // The user chose an item (not emitted when the program sets itemIndex).
    void clicked();

private:
    QAbstractButton* tabStop() const;  // the selected item, else the first; null without items
    void updateTabStop();

    QStringList items_;
    QButtonGroup* buttons_;
    QVBoxLayout* column_;
    int pendingIndex_ = -1;
};

}  // namespace quarnel
