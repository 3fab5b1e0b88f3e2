// The window on a screen of two device pixels per pixel (QT_SCALE_FACTOR=2): the built-in
// pictures and a skin's are drawn from their "@2x" files, so edges stay sharp; a skin without them
// shows its 1x pictures, as large as ever.
#include "tests/app/window_fixture.h"

#include <QImage>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

// The device pixels of a window area, as a screenshot at this scale holds them.
QImage devicePixels(QWidget& window, const QRect& area)
{
    const QPixmap shot = window.grab(area);
    return shot.toImage().convertToFormat(QImage::Format_RGB888);
}

}  // namespace

class TestHighDensity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInPicturesAreSharp();
    void skinPictures_data();
    void skinPictures();
};

void TestHighDensity::initTestCase()
{
    QVERIFY2(qApp->devicePixelRatio() == 2, "QT_SCALE_FACTOR=2 did not take");
}

// A screenshot at scale 2 holds the @2x picture's own pixels, not the 1x picture enlarged.
void TestHighDensity::builtInPicturesAreSharp()
{
    WindowFixture fixture;
    MainWindow& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(controls(form).imgBackground->picture().devicePixelRatio(), 2.0);
    QCOMPARE(controls(form).imgBackground->picture().deviceIndependentSize().toSize(), QSize(500, 360));
    for (PictureButton* button : toolButtons(form))
        QCOMPARE(button->picture().devicePixelRatio(), 2.0);

    // The product name's letters, top right, where nothing covers the background.
    const QRect title(340, 4, 150, 40);
    const QImage sharp = QImage(QStringLiteral(":/pictures/background@2x.png"))
                             .copy(QRect(title.topLeft() * 2, title.size() * 2))
                             .convertToFormat(QImage::Format_RGB888);
    QCOMPARE(devicePixels(form, title), sharp);
}

void TestHighDensity::skinPictures_data()
{
    QTest::addColumn<bool>("doubled");
    QTest::newRow("with @2x files") << true;
    QTest::newRow("1x files only") << false;
}

void TestHighDensity::skinPictures()
{
    QFETCH(bool, doubled);
    QTemporaryDir skin;
    QFile text(skin.filePath("skin.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Sharp\r\n");
    text.close();
    writePng(skin.filePath("skin.png"), Qt::darkGreen, {500, 360});
    writePng(skin.filePath("btn_2_enter.png"), Qt::red, {110, 30});
    if (doubled) {
        writePng(skin.filePath("skin@2x.png"), Qt::darkBlue, {1000, 720});
        writePng(skin.filePath("btn_2_enter@2x.png"), Qt::blue, {220, 60});
    }
    WindowFixture fixture({}, true, configuredSkin(skin.filePath("skin.txt")));
    MainWindow& form = *fixture.form;
    QCOMPARE(controls(form).skin_label->text(), QStringLiteral("[skin: Sharp]"));
    QCOMPARE(controls(form).imgBackground->picture().devicePixelRatio(), doubled ? 2.0 : 1.0);
    QCOMPARE(controls(form).imgBackground->picture().deviceIndependentSize().toSize(), QSize(500, 360));
    QCOMPARE(controls(form).imgBackground->picture().toImage().pixelColor(0, 0),
             QColor(doubled ? Qt::darkBlue : Qt::darkGreen));

    // A look loaded later, under the pointer, comes from its @2x file too.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(controls(form).ImageButtonJoinApp, &enter);
    QCOMPARE(controls(form).ImageButtonJoinApp->picture().toImage().pixelColor(0, 0), QColor(doubled ? Qt::blue : Qt::red));
    QCOMPARE(controls(form).ImageButtonJoinApp->picture().deviceIndependentSize().toSize(), QSize(110, 30));
}

// The scale is set here, not by the test's environment: wine hands no QT_ variable of the Unix
// environment to a Windows program.
int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDensity test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_high_density.moc"
