// Builds the real main window with the recording platform fake, in a fresh current directory.
#pragma once

#include "app/main_window.h"
#include "tests/app/window_controls.h"
#include "platform/fake_platform_services.h"
#include "skins/config_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace quarnel::testing {

// The tools' picture buttons as the window holds them in its tab list, button 1 (the top) first:
// one a row of kTools, whatever their number.
inline QList<PictureButton*> toolButtons(const MainWindow& form)
{
    QList<PictureButton*> buttons = controls(form).ToolTabs->findChildren<PictureButton*>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(),
              [](const PictureButton* a, const PictureButton* b) { return a->y() < b->y(); });
    return buttons;
}

// The picture buttons' object names, top to bottom, from the tool table.
inline QStringList toolButtonNames()
{
    QStringList names;
    for (int number = 1; number <= int(kTools.size()); ++number)
        names << QLatin1String(toolFace(*toolOfButton(number)).buttonName);
    return names;
}

class WindowFixture {
public:
    // When withExecutable is set, the current directory holds an entry named like the program, so
    // the skin features run.
    // `prepare` runs in the new current directory before the window is created.
    explicit WindowFixture(const QStringList& arguments = {}, bool withExecutable = false,
                           const std::function<void()>& prepare = {})
        : previousDir_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
        if (withExecutable) {
            QFile exe(nativeProfile().executableFileName);
            exe.open(QIODevice::WriteOnly);
        }
        if (prepare)
            prepare();
        form = std::make_unique<MainWindow>(services, arguments);
        form->setStopProgram([this] { ++stopRequests; });
    }
    ~WindowFixture() { form.reset(); QDir::setCurrent(previousDir_); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString previousDir_;
    FakePlatformServices services;
    std::unique_ptr<MainWindow> form;
    int stopRequests = 0;
};

// A `prepare` step for WindowFixture: the configuration file names `skinPath` as the chosen skin.
inline std::function<void()> configuredSkin(const QString& skinPath)
{
    return [skinPath] {
        QFile config(kConfigFileName);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QFile::encodeName(skinPath) + "\r\n");
    };
}

// A picture file of one colour; a picture button's size unless told.
inline void writePng(const QString& path, const QColor& colour, QSize size = {110, 30})
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

// Which of the tool panels is shown (null when not exactly one).
inline QWidget* shownPanel(const MainWindow& form)
{
    QWidget* shown = nullptr;
    const WindowControls ui = controls(form);
    for (Tool tool : kTools) {
        QWidget* panel = ui.panel(tool);
        if (panel != nullptr && !panel->isHidden()) {  // a panel not built yet is not shown
            if (shown)
                return nullptr;
            shown = panel;
        }
    }
    return shown;
}

// Shows the window and makes it the active one, as the desktop does for a window the user picks.
inline bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Clicks the item of a radio group as a user would.
inline void chooseRadioItem(RadioGroup* group, int index)
{
    const auto buttons = group->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->text() == group->items().value(index)) {
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
            return;
        }
    }
    QFAIL("no such radio item");
}

}  // namespace quarnel::testing
