// How our own controls describe themselves to screen readers, beyond what Qt gives any widget:
// a Picture is a graphic, not a control; a TabStrip is a page-tab list, and each picture button
// (the program has them only in its strip) a page tab whose selected state tells which panel is
// shown; a line edit answers what a screen reader asks of its text itself (line_edit_text.h).
#pragma once

#include <QFrame>
#include <QWidget>

namespace quarnel {

// Holds the picture buttons that choose which panel shows; draws nothing of its own.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);
};

// A panel that a tab shows: a pane to screen readers. (Qt calls a plain QFrame a frame, which
// screen readers take for a window of its own, and they ignore what happens in a window that is
// not the active one.)
class TabPage : public QFrame {
    Q_OBJECT

public:
    explicit TabPage(QWidget* parent = nullptr) : QFrame(parent) {}
};

// Registers the interfaces above with Qt's accessibility, and has a line edit that takes the focus
// announced before it moves its caret or selection; calling it again does nothing. (Otherwise Qt
// tells of the caret first; a screen reader then takes the edit as focused already, silently, and
// never says its name.)
void describeControlsToScreenReaders();

}  // namespace quarnel
