// The focus ring of the picture buttons and the two labels one presses, measured from the window's
// own pixels on the built-in skin and both sample skins, at the scale the program was started
// with (this test runs at 1 and, given --scale=2, at 2): wherever it shows, it stands out at least
// 3:1 from what it covers and from what lies next to it.
#include "tests/app/window_fixture.h"

#include "widgets/focus_ring.h"

#include <QApplication>

#include <cmath>
#include <cstring>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

const QString kSkins = QStringLiteral(QUARNEL_SAMPLE_SKINS);
constexpr double kWanted = 3.0;

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tabs from the input field to `target`; false when Tab never reaches it.
bool tabTo(QWidget* target)
{
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// What one side of the ring shows along one line across it.
struct Crossing {
    double change = 0;  // the ring's pixels against the same pixels without the ring: the 2nd best band's worst
    double edge = 0;    // the ring against the pixels just outside or just inside it, the better side
};

}  // namespace

class TestFocusRing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("device pixels per pixel: %g", qApp->devicePixelRatio()); }
    void standsOut_data();
    void standsOut();
};

void TestFocusRing::standsOut_data()
{
    QTest::addColumn<QString>("skin");  // empty: the built-in one
    QTest::addColumn<QString>("control");
    for (const QString skin : {QString(), QStringLiteral("midnight"), QStringLiteral("meadow")}) {
        for (const QString& control : toolButtonNames() + QStringList{"skin_label", "LabelAbout"}) {
            const QString row = (skin.isEmpty() ? QStringLiteral("built-in") : skin) + QLatin1Char(' ') + control;
            QTest::newRow(qPrintable(row)) << skin << control;
        }
    }
}

void TestFocusRing::standsOut()
{
    QFETCH(QString, skin);
    QFETCH(QString, control);
    WindowFixture fixture({}, true, skin.isEmpty() ? std::function<void()>() : configuredSkin(kSkins + "/" + skin + "/skin.txt"));
    MainWindow& form = *fixture.form;
    if (!skin.isEmpty())
        QVERIFY2(controls(form).skin_label->text().startsWith("[skin: "), qPrintable(controls(form).skin_label->text()));
    QVERIFY(showActive(form));
    auto* target = form.findChild<QWidget*>(control);
    QVERIFY(target);
    controls(form).FileNameEdit1->setFocus();
    const QImage plain = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(tabTo(target));
    const QImage focused = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int scale = qRound(plain.devicePixelRatio());

    // The ring: what changed near the control (the input field lost its focus far from it).
    const QRect near = QRect(target->mapTo(&form, QPoint(0, 0)) * scale, target->size() * scale)
                           .adjusted(-10 * scale, -10 * scale, 10 * scale, 10 * scale)
                           .intersected(plain.rect());
    QRect ring;
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x)
            if (plain.pixel(x, y) != focused.pixel(x, y))
                ring |= QRect(x, y, 1, 1);
    QVERIFY2(ring.width() > 20 * scale && ring.height() > 10 * scale, "no ring to be seen");

    // Lines across each side, clear of the rounded corners; a side at the window's edge is cut off.
    const int thickness = 2 * kFocusBandWidth * scale;
    const int corner = 8 * scale;
    QList<Crossing> crossings;
    const auto cross = [&](QPoint start, QPoint inward) {
        Crossing c;
        QList<double> changes;
        for (int i = 0; i < thickness; ++i) {
            const QPoint p = start + inward * i;
            changes << contrast(focused.pixel(p), plain.pixel(p));
        }
        std::sort(changes.begin(), changes.end(), std::greater<>());
        c.change = changes.value(2 * scale - 1);  // a band 2 pixels wide stands out at least this much
        const QPoint outside = start - inward, inside = start + inward * thickness;
        double edge = contrast(focused.pixel(start + inward * (thickness - 1)), focused.pixel(inside));
        if (plain.rect().contains(outside))
            edge = std::max(edge, contrast(focused.pixel(start), focused.pixel(outside)));
        c.edge = edge;
        crossings << c;
    };
    const QRect window = plain.rect();
    for (int y = ring.top() + corner; y <= ring.bottom() - corner; ++y) {
        cross({ring.left(), y}, {1, 0});
        cross({ring.right(), y}, {-1, 0});
    }
    for (int x = ring.left() + corner; x <= ring.right() - corner; ++x) {
        if (ring.top() > window.top())
            cross({x, ring.top()}, {0, 1});
        if (ring.bottom() < window.bottom())
            cross({x, ring.bottom()}, {0, -1});
    }
    QVERIFY(crossings.size() > 40);
    double change = 1e9, edge = 1e9;
    for (const Crossing& c : std::as_const(crossings)) {
        change = std::min(change, c.change);
        edge = std::min(edge, c.edge);
    }
    qInfo("%s at scale %d: worst crossing: %.2f:1 against what it covers, %.2f:1 against its neighbours",
          qPrintable(control), scale, change, edge);
    QVERIFY2(change >= kWanted, qPrintable(QString::number(change)));
    QVERIFY2(edge >= kWanted, qPrintable(QString::number(edge)));
}

// The scale is set here, not by the test's environment: wine hands no QT_ variable of the Unix
// environment to a Windows program.
int main(int argc, char** argv)
{
    QList<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale=2") == 0)
            qputenv("QT_SCALE_FACTOR", "2");
        else
            arguments << argv[i];
    }
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    TestFocusRing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, count, arguments.data());
}
#include "tst_focus_ring.moc"
