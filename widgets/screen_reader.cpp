#include "widgets/screen_reader.h"

#include "widgets/line_edit_text.h"
#include "widgets/picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace quarnel {

namespace {

// A picture button: a page tab, selected while its panel is shown, pressed as a button is (the
// program's picture buttons are its tool tabs).
class PageTabInterface : public QAccessibleWidget {
public:
    explicit PageTabInterface(PictureButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    // Also names the panel it shows while it is selected, which a screen reader says as the tab
    // is pressed.
    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Description && button()->isSelected() && button()->page() != nullptr)
            text = button()->page()->accessibleName() + QStringLiteral(" panel shown. ") + text;
        return text;
    }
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
    if (className == QLatin1String("quarnel::TabPage"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    if (className == QLatin1String("quarnel::TabStrip"))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    if (className == QLatin1String("quarnel::PictureButton"))
        return new PageTabInterface(static_cast<PictureButton*>(widget));
    // Every line edit of the program, the dialogs' too; asked before Qt's own, which it replaces.
    if (className == QLatin1String("QLineEdit"))
        return lineEditTextInterface(static_cast<QLineEdit*>(widget));
    return nullptr;
}

// While a screen reader listens, a line edit handles its focus-in only once Qt has announced the
// focus (right after the event, from the event loop): it moves its caret and selection then.
// Announcing the focus twice instead would not do: a screen reader drops the first as a duplicate.
class FocusFirst : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (event->type() != QEvent::FocusIn || edit == nullptr || delivering_ || !QAccessible::isActive())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QMetaObject::invokeMethod(
            this,
            [this, edit = QPointer<QLineEdit>(edit), reason] {
                if (!edit || !edit->hasFocus())  // the focus moved on meanwhile
                    return;
                QFocusEvent again(QEvent::FocusIn, reason);
                delivering_ = true;
                QCoreApplication::sendEvent(edit, &again);
                delivering_ = false;
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    bool delivering_ = false;
};

}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void describeControlsToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        QCoreApplication::instance()->installEventFilter(new FocusFirst(QCoreApplication::instance()));
        return true;
    }();
    Q_UNUSED(installed)
}

}  // namespace quarnel
