#include "widgets/screen_reader.h"

#include "widgets/picture.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quarnel {

namespace {

// A picture button: a page tab, selected while its panel is shown, pressed as a button is. (The
// program's picture buttons are its tool tabs; an interface is kept from the button's creation on,
// before it joins its strip.)
class PageTabInterface : public QAccessibleWidget {
public:
    explicit PageTabInterface(PictureButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isSelected();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PictureButton* button() const { return static_cast<PictureButton*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("quarnel::Picture"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("quarnel::TabStrip"))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    if (className == QLatin1String("quarnel::PictureButton"))
        return new PageTabInterface(static_cast<PictureButton*>(widget));
    return nullptr;
}

}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void describeControlsToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed)
}

}  // namespace quarnel
