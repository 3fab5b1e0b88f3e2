/*
 * Text fields with a browse button at their right edge that also take a dropped file or folder.
 * The button is a sibling of the field, not its child, so Qt does not move, disable or reparent it
 * along with the field; the event handlers here pass those changes on. A click leads to browse and
 * a drop to takeDrop, and in FileNameEdit both end in acceptFile.
 */
#include "widgets/browse_edits.h"

#include "widgets/dropped_file.h"

#include <QDropEvent>
#include <QEvent>
#include <QToolButton>

namespace quarnel {

BrowseEdit::BrowseEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(parent))
{
    button_->setText(QStringLiteral("..."));
    // The button can be reached with Tab, but a mouse click on it leaves the focus where it was.
    button_->setFocusPolicy(Qt::TabFocus);
    // The name is normally set after construction, so the button follows the signal: "input" gives
    // "inputBrowse".
    connect(this, &QObject::objectNameChanged, button_,
            [this](const QString& name) { button_->setObjectName(name + QStringLiteral("Browse")); });
    connect(button_, &QToolButton::clicked, this, [this] { browse(); });
    placeBrowseButton();
}

QString BrowseEdit::browseName() const
{
    return button_->accessibleName();
}

void BrowseEdit::setBrowseName(const QString& name)
{
    button_->setAccessibleName(name);
}

QString BrowseEdit::browseHint() const
{
    return button_->toolTip();
}

void BrowseEdit::setBrowseHint(const QString& hint)
{
    // browseHint reads the tool tip back, so the description for screen readers has to be set
    // together with it.
    button_->setToolTip(hint);
    button_->setAccessibleDescription(hint);
}

void BrowseEdit::placeBrowseButton()
{
    // Both widgets share a parent and so its coordinates: a field at x 136 and 330 wide puts the
    // button at 466.
    button_->setGeometry(x() + width(), y(), kButtonWidth, height());
}

void BrowseEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeBrowseButton();
}

void BrowseEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeBrowseButton();
}

void BrowseEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        button_->setEnabled(isEnabled());
        break;
    case QEvent::ParentChange:
        // A change of parent hides a widget and moves it to the origin, so the button is placed
        // again and then shown unless the field itself is hidden.
        button_->setParent(parentWidget());
        placeBrowseButton();
        button_->setVisible(!isHidden());
        break;
    default:
        break;
    }
}

void FileNameEdit::browse()
{
    const QString name = choose();
    // An empty result leaves the text alone and sends no signal.
    if (!name.isEmpty())
        acceptFile(name);
}

void FileNameEdit::acceptFile(QString fileName)
{
    // The signal goes out first, so a directly connected listener still finds the old text in the
    // field.
    emit acceptFileName(fileName);
    setText(fileName);
}

void BrowseEdit::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(event, dropKind());
}

void BrowseEdit::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(event, dropKind());
}

void BrowseEdit::dropEvent(QDropEvent* event)
{
    takeDrop(event);
}

void FileNameEdit::takeDrop(QDropEvent* event)
{
    const std::optional<QString> file = singleDroppedEntry(event->mimeData(), DropKind::File);
    if (!file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    acceptFile(*file);
}

void DirectoryEdit::takeDrop(QDropEvent* event)
{
    const std::optional<QString> folder = singleDroppedEntry(event->mimeData(), DropKind::Folder);
    if (!folder) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Unlike a file, a folder is set without an acceptFileName signal.
    setText(*folder);
}

void DirectoryEdit::browse()
{
    const QString folder = choose();
    if (!folder.isEmpty())
        setText(folder);
}

}  // namespace quarnel
