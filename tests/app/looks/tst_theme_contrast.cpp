// The window under the desktop's theme, measured from its pixels: on the built-in skin and the
// two sample skins, every text stands out at least 4.5:1 from what lies behind it, and a checked
// radio from an unchecked one at least 3:1, with each tool's panel shown. Run once a theme:
//   tst_theme_contrast --theme=light|adwaita|adwaita-dark|qt-dark
// adwaita and adwaita-dark take the GTK platform theme on an X display (xvfb-run); qt-dark sets a
// dark palette of Qt's own before the window is made.
#include "tests/app/window_fixture.h"
#include "widgets/click_label.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

QString theme;

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    double worst = 21;   // the least contrast of the text's colour against what lies behind it
    double short_ = 0;   // the share of the text's pixels below the wanted contrast
    bool ink = false;    // any text was drawn
};

// The text is what differs between the two pictures inside `area`; its colour is that of the pixel
// that differs most, and each of its pixels is measured against the same pixel without it. Only
// the glyphs' cores count (half the largest change or more): their smoothed edges mix the two.
Reading textAgainstBackground(const QImage& with, const QImage& without, const QRect& area, double wanted)
{
    Reading reading;
    double largest = 0;
    QRgb ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double change = std::abs(luminance(with.pixel(x, y)) - luminance(without.pixel(x, y)));
            if (change > largest) {
                largest = change;
                ink = with.pixel(x, y);
            }
        }
    if (largest < 0.02)
        return reading;
    reading.ink = true;
    int core = 0;
    int poor = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double change = std::abs(luminance(with.pixel(x, y)) - luminance(without.pixel(x, y)));
            if (change < largest / 2)
                continue;
            ++core;
            const double c = contrast(ink, without.pixel(x, y));
            reading.worst = std::min(reading.worst, c);
            if (c < wanted)
                ++poor;
        }
    reading.short_ = double(poor) / core;
    return reading;
}

QImage picture(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Puts blanks in the place of one control's text, as many as it has characters, so that nothing
// moves; and gives the text back.
class TextBlanked {
public:
    explicit TextBlanked(QWidget* control) : control_(control), text_(textOf(control))
    {
        setTextOf(control_, QString(text_.size(), QLatin1Char(' ')));
    }
    ~TextBlanked() { setTextOf(control_, text_); }
    bool hadText() const { return !text_.trimmed().isEmpty(); }

private:
    static QString textOf(QWidget* control)
    {
        if (auto* label = qobject_cast<ClickLabel*>(control))
            return label->text();
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* group = qobject_cast<QGroupBox*>(control))
            return group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        return {};
    }
    static void setTextOf(QWidget* control, const QString& text)
    {
        if (auto* label = qobject_cast<ClickLabel*>(control))
            label->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            group->setTitle(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
    }

    QWidget* control_;
    QString text_;
};

// Where a control's text is drawn, on the window: its own rectangle; a group's title alone, not
// the items inside it.
QRect onWindow(QWidget* control, QWidget& window)
{
    QRect area = control->rect();
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        area = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    return area.translated(control->mapTo(&window, QPoint(0, 0))).intersected(window.rect());
}

}  // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readable_data();
    void readable();
};

// The theme took: a dark one gives light text to everything that does not set its own.
void TestThemeContrast::initTestCase()
{
    qInfo("theme %s: the desktop's window text %s on %s", qPrintable(theme),
          qPrintable(QApplication::palette().color(QPalette::WindowText).name()),
          qPrintable(QApplication::palette().color(QPalette::Window).name()));
    if (theme.endsWith(QLatin1String("dark")))
        QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 160);
    else
        QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() < 96);
}

void TestThemeContrast::readable_data()
{
    QTest::addColumn<QString>("skin");  // a sample skin's folder name; empty for the built-in one
    QTest::newRow("built-in skin") << QString();
    QTest::newRow("midnight") << QStringLiteral("midnight");
    QTest::newRow("meadow") << QStringLiteral("meadow");
}

void TestThemeContrast::readable()
{
    QFETCH(QString, skin);
    const QString skinFile = QStringLiteral(QUARNEL_SAMPLE_SKINS "/%1/skin.txt").arg(skin);
    WindowFixture fixture({QStringLiteral("/data/video.avi")}, true,
                          skin.isEmpty() ? std::function<void()>() : configuredSkin(skinFile));
    MainWindow& window = *fixture.form;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!skin.isEmpty())
        QVERIFY(controls(window).skin_label->text().contains(QStringLiteral("[skin: ")));

    // No caret blinks in the pictures.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    QStringList faults;
    for (Tool tool : kTools) {
        controls(window).button(tool)->click();
        const QImage with = picture(window);
        for (QWidget* control : window.findChildren<QWidget*>()) {
            if (!control->isVisible() || !control->isEnabled() || qobject_cast<PictureButton*>(control))
                continue;
            QImage without;
            {
                const TextBlanked blanked(control);
                if (!blanked.hadText())
                    continue;
                without = picture(window);
            }
            const Reading text = textAgainstBackground(with, without, onWindow(control, window), 4.5);
            if (!text.ink || text.short_ > 0.03)
                faults << QStringLiteral("%1 on the %2 panel: %3 (worst %4:1, %5% of its text below 4.5:1)")
                              .arg(control->objectName(), QLatin1String(toolFace(tool).accessibleName),
                                   QLatin1String(control->metaObject()->className()))
                              .arg(text.worst, 0, 'f', 2)
                              .arg(text.short_ * 100, 0, 'f', 0);
        }
        // Each group's checked item against the same item unchecked.
        for (RadioGroup* group : window.findChildren<RadioGroup*>()) {
            if (!group->isVisible() || !group->isEnabled() || group->items().size() < 2)
                continue;
            const int chosen = group->itemIndex();
            QAbstractButton* item = group->itemButtons().value(chosen);
            QVERIFY(item);
            QStyleOptionButton option;
            option.initFrom(item);
            const QRect dot = item->style()
                                  ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item)
                                  .translated(item->mapTo(&window, QPoint(0, 0)));
            const QImage checked = picture(window);
            group->setItemIndex(chosen == 0 ? 1 : 0);
            const QImage unchecked = picture(window);
            group->setItemIndex(chosen);
            double best = 1;
            for (int y = dot.top(); y <= dot.bottom(); ++y)
                for (int x = dot.left(); x <= dot.right(); ++x)
                    best = std::max(best, contrast(checked.pixel(x, y), unchecked.pixel(x, y)));
            if (best < 3)
                faults << QStringLiteral("%1 on the %2 panel: checked and unchecked differ %3:1")
                              .arg(group->objectName(), QLatin1String(toolFace(tool).accessibleName))
                              .arg(best, 0, 'f', 2);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The theme is chosen here, before the application starts: the GTK platform theme on an X
// display of its own, or Qt's palette set dark.
int main(int argc, char** argv)
{
    QList<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--theme=", 8) == 0)
            theme = QString::fromLatin1(argv[i] + 8);
        else
            arguments << argv[i];
    }
    if (theme == QLatin1String("adwaita") || theme == QLatin1String("adwaita-dark")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
        qputenv("GTK_THEME", theme == QLatin1String("adwaita") ? "Adwaita" : "Adwaita:dark");
    } else {
        qunsetenv("QT_QPA_PLATFORMTHEME");
    }
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    if (theme == QLatin1String("qt-dark")) {
        QPalette dark(QColor(0x35, 0x35, 0x35));  // light text on dark grey, as Qt makes it
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        QApplication::setPalette(dark);
    }
    TestThemeContrast test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, count, arguments.data());
}
#include "tst_theme_contrast.moc"
