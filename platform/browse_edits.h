// File and folder fields: an edit box the user may type into, with a browse button placed directly
// right of it (outside the edit's own geometry), which opens the platform's dialog.
#pragma once

#include <QLineEdit>

class QToolButton;

namespace quarnel {

class PlatformServices;

class BrowseEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kButtonWidth = 23;

    explicit BrowseEdit(QWidget* parent = nullptr);
    // The services whose dialogs the browse button opens; without them the button does nothing.
    void setServices(PlatformServices* services) { services_ = services; }
    QToolButton* browseButton() const { return button_; }
    // What the browse button does; public so tests and keyboard users can trigger it.
    virtual void browse() = 0;
    // Puts the browse button right of the field. Moves of a hidden field send no event, so the
    // owner calls this once the form is built.
    void placeBrowseButton();

protected:
    PlatformServices* services() const { return services_; }
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PlatformServices* services_ = nullptr;
    QToolButton* button_;
};

// Picks an existing file, in the dialog or by a drop of one local file. The accepted name is
// reported before the field takes it as its text.
class FileNameEdit : public BrowseEdit {
    Q_OBJECT

public:
    using BrowseEdit::BrowseEdit;
    void browse() override;
    // What picking `fileName` in the dialog does: acceptFileName, then the field takes the name.
    void acceptFile(QString fileName);
    // Takes the file of a drop that holds a single local file, as if picked; ignores other drops.
    void takeDrop(QDropEvent* event);

signals:
    // A non-empty file name was accepted in the dialog; receivers may change it.
    void acceptFileName(QString& fileName);

protected:
    // Only a drop of one local file is taken; any other drop (text included) leaves the field as
    // it is.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Picks a folder.
class DirectoryEdit : public BrowseEdit {
    Q_OBJECT

public:
    using BrowseEdit::BrowseEdit;
    void browse() override;
};

}  // namespace quarnel
