// File and folder fields: an edit box the user may type into, with a browse button placed directly
// right of it (outside the edit's own geometry), which opens the platform's dialog.
#pragma once

#include "widgets/dropped_file.h"

#include <QLineEdit>

#include <functional>

class QToolButton;

namespace quarnel {

class BrowseEdit : public QLineEdit {
    Q_OBJECT
    // What screen readers call the browse button: what it browses for.
    Q_PROPERTY(QString browseName READ browseName WRITE setBrowseName)
    // What the browse button is for, in a sentence: its tooltip and its description.
    Q_PROPERTY(QString browseHint READ browseHint WRITE setBrowseHint)

public:
    static constexpr int kButtonWidth = 23;

    // Shows the dialog, starting from the field's text; returns the pick, or empty text when the
    // user cancelled.
    using Chooser = std::function<QString(const QString& start)>;

    explicit BrowseEdit(QWidget* parent = nullptr);
    // What the browse button opens; without a chooser it does nothing.
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    QToolButton* browseButton() const { return button_; }
    QString browseName() const;
    void setBrowseName(const QString& name);
    QString browseHint() const;
    void setBrowseHint(const QString& hint);
    // What the browse button does; public so tests and keyboard users can trigger it.
    virtual void browse() = 0;
    // Puts the browse button right of the field. Moves of a hidden field send no event, so the
    // owner calls this once the form is built.
    void placeBrowseButton();
    // Takes what a drop offers, as picking it in the dialog would; any other drop (text included)
    // leaves the field as it is.
    virtual void takeDrop(QDropEvent* event) = 0;

protected:
    // What a drop may offer the field.
    virtual DropKind dropKind() const = 0;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The pick of the dialog, or empty text (also without a chooser).
    QString choose() const { return chooser_ ? chooser_(text()) : QString(); }
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Chooser chooser_;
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
    // Takes the file of a drop that holds a single local file (not a folder), as if picked.
    void takeDrop(QDropEvent* event) override;

signals:
    // A non-empty file name was accepted in the dialog; receivers may change it.
    void acceptFileName(QString& fileName);

protected:
    DropKind dropKind() const override { return DropKind::File; }
};

// Picks a folder.
class DirectoryEdit : public BrowseEdit {
    Q_OBJECT

public:
    using BrowseEdit::BrowseEdit;
    void browse() override;
    // Takes the folder of a drop that holds a single local folder.
    void takeDrop(QDropEvent* event) override;

protected:
    DropKind dropKind() const override { return DropKind::Folder; }
};

}  // namespace quarnel
