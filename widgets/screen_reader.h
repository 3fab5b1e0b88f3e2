// How our own controls describe themselves to screen readers, beyond what Qt gives any widget:
// a Picture is a graphic, not a control; a TabStrip is a page-tab list, and each picture button
// (the program has them only in its strip) a page tab whose selected state tells which panel is
// shown.
#pragma once

#include <QWidget>

namespace quarnel {

// Holds the picture buttons that choose which panel shows; draws nothing of its own.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);
};

// Registers the interfaces above with Qt's accessibility; calling it again does nothing.
void describeControlsToScreenReaders();

}  // namespace quarnel
