// Our own controls: picture loading and drawing, the looks and clicks of picture buttons, radio
// groups, file and folder fields, message boxes.
#include "widgets/browse_edits.h"
#include "widgets/click_label.h"
#include "widgets/message_box.h"
#include "widgets/focus_ring.h"
#include "widgets/picture.h"
#include "widgets/png_picture.h"
#include "widgets/radio_group.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <zlib.h>

using namespace quarnel;

namespace {

QByteArray pngBytes(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG signature and a well-formed header chunk claiming the given size, and nothing else.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    char data[13] = {};
    qToBigEndian(width, data);
    qToBigEndian(height, data + 4);
    data[8] = 8;  // bit depth
    data[9] = 2;  // RGB
    chunk.append(data, sizeof data);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    qToBigEndian<quint32>(13, length);
    out.append(length, 4).append(chunk);
    char crc[4];
    qToBigEndian<quint32>(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), chunk.size()), crc);
    return out.append(crc, 4);
}

QByteArray jpegBytes()
{
    QImage image(QSize(8, 8), QImage::Format_RGB888);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

}  // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void readPngPicture_data();
    void readPngPicture();
    void failedLoadKeepsPicture();
    void drawsFromTopLeftUnscaledOverWhatIsBeneath();
    void clicks_data();
    void clicks();
    void pictureButtonLooks();
    void focusRingOverTheEdgeOnly();
    void doubleDensityPictures_data();
    void doubleDensityPictures();
    void clickLabelLooksLikeALabel();
    void radioGroupSelection();
    void radioGroupKeyboard();
    void folderFieldBrowse();
    void messageBoxShowsTitle_data();
    void messageBoxShowsTitle();

private:
    QTemporaryDir dir_;
};

void TestControls::readPngPicture_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<bool>("loads");
    const QByteArray good = pngBytes({40, 20}, Qt::blue);
    QTest::newRow("a PNG") << good << true;
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("not a picture at all") << false;
    QTest::newRow("a JPEG named .png") << jpegBytes() << false;
    QTest::newRow("truncated") << good.left(good.size() / 2) << false;
    QTest::newRow("header only") << pngHeaderOnly(40, 20) << false;
    QTest::newRow("absurd width") << pngHeaderOnly(1u << 30, 10) << false;
    QTest::newRow("absurd size") << pngHeaderOnly(100000, 100000) << false;
#ifndef Q_OS_WIN  // no named pipe can sit in a folder on Windows
    QTest::newRow("a named pipe") << QByteArray("fifo") << false;  // must not block
#endif
}

void TestControls::readPngPicture()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    if (content == "fifo") {
#ifndef Q_OS_WIN
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const std::optional<QImage> image = quarnel::readPngPicture(path);
    QCOMPARE(image.has_value(), loads);
    if (loads)
        QCOMPARE(image->size(), QSize(40, 20));
}

void TestControls::failedLoadKeepsPicture()
{
    PictureButton control;
    const QString good = dir_.filePath("good.png");
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes({10, 10}, Qt::green));
    file.close();
    QVERIFY(control.loadFromFile(good));
    QCOMPARE(control.picture().size(), QSize(10, 10));
    QVERIFY(!control.loadFromFile(dir_.filePath("nothing here.png")));
    QVERIFY(!control.loadFromFile(QString()));
    QCOMPARE(control.picture().toImage().pixelColor(5, 5), QColor(Qt::green));
}

void TestControls::drawsFromTopLeftUnscaledOverWhatIsBeneath()
{
    QWidget parent;
    parent.resize(120, 60);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    PictureButton control(&parent);
    control.setGeometry(0, 0, 110, 30);

    // Larger than the control: cut at its edges, not scaled.
    QImage large(200, 50, QImage::Format_RGB888);
    large.fill(Qt::blue);
    large.setPixelColor(0, 0, Qt::yellow);
    control.setPicture(QPixmap::fromImage(large));
    QImage shown = parent.grab().toImage();
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(shown.pixelColor(109, 29), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(112, 10), QColor(Qt::red));  // beyond the control

    // Smaller: the rest of the control shows what lies beneath.
    QImage small(20, 10, QImage::Format_RGB888);
    small.fill(Qt::blue);
    control.setPicture(QPixmap::fromImage(small));
    shown = parent.grab().toImage();
    QCOMPARE(shown.pixelColor(10, 5), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(50, 20), QColor(Qt::red));
}

void TestControls::clicks_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("picture control") << true;
    QTest::newRow("click label") << false;
}

// A click is a left press and release inside; Tab gives either control the keyboard focus, a click
// leaves it where it was.
void TestControls::clicks()
{
    QFETCH(bool, picture);
    QWidget window;
    QAbstractButton* control = picture ? static_cast<QAbstractButton*>(new PictureButton(&window))
                                       : new ClickLabel(&window);
    control->setGeometry(0, 0, 100, 30);
    QSignalSpy clicks(control, &QAbstractButton::clicked);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(control, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(150, 5));  // let go outside
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(control->focusPolicy(), Qt::TabFocus);
    QVERIFY(!control->isCheckable());
}

// The pointer coming and going and a click each ask for their look; the click look comes before
// the click itself is reported, so what the click starts sees it in place.
void TestControls::pictureButtonLooks()
{
    QWidget window;
    window.resize(200, 100);
    auto* button = new PictureButton(&window);
    button->setGeometry(50, 50, 100, 30);  // away from where the pointer starts
    QList<int> events;  // a look as its value, -1 for clicked()
    connect(button, &PictureButton::lookChanged, [&](ButtonLook look) { events << int(look); });
    connect(button, &QAbstractButton::clicked, [&] { events << -1; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    QCOMPARE(events, QList<int>{int(ButtonLook::Enter)});
    events.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(events.mid(events.size() - 2), (QList<int>{int(ButtonLook::Click), -1}));
    events.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QCOMPARE(events, QList<int>{int(ButtonLook::Default)});
}

// A focused picture button shows a ring drawn over its picture's edge: the picture inside it stays
// as it is, and nothing is drawn outside the button.
void TestControls::focusRingOverTheEdgeOnly()
{
    QWidget window;
    window.resize(200, 100);
    auto* before = new QLineEdit(&window);
    before->setGeometry(0, 0, 40, 20);
    auto* button = new PictureButton(&window);
    button->setGeometry(50, 50, 110, 30);
    QImage picture(110, 30, QImage::Format_RGB888);
    picture.fill(QColor(0x20, 0x80, 0x40));
    button->setPicture(QPixmap::fromImage(picture));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    const QImage plain = window.grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    const QImage focused = window.grab().toImage();

    const int ring = 2 * kFocusBandWidth + 1;  // and a pixel of smoothing
    const QRect inside = button->geometry().adjusted(ring, ring, -ring, -ring);
    int changedOnEdge = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool changed = plain.pixel(x, y) != focused.pixel(x, y);
            if (!changed || before->geometry().contains(x, y))  // it lost the focus
                continue;
            QVERIFY2(button->geometry().contains(x, y) && !inside.contains(x, y),
                     qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
            ++changedOnEdge;
        }
    QVERIFY(changedOnEdge > 2 * (110 + 30));  // a ring all round
}

void TestControls::doubleDensityPictures_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("doubled");  // of the @2x file; empty: none
    QTest::addColumn<QColor>("shown");
    QTest::newRow("ratio 1 keeps the 1x file") << qreal(1) << QSize(80, 40) << QColor(Qt::green);
    QTest::newRow("ratio 2 takes the @2x file") << qreal(2) << QSize(80, 40) << QColor(Qt::blue);
    QTest::newRow("ratio 1.5 takes it too") << qreal(1.5) << QSize(80, 40) << QColor(Qt::blue);
    QTest::newRow("no @2x file") << qreal(2) << QSize() << QColor(Qt::green);
    QTest::newRow("an @2x file of the wrong size") << qreal(2) << QSize(60, 40) << QColor(Qt::green);
}

// A skin may hold "name@2x.png" beside "name.png", drawn on screens of more than one device pixel
// per pixel; the 1x file is the one that must be there, and its size is the picture's size.
void TestControls::doubleDensityPictures()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, doubled);
    QFETCH(QColor, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("btn_1_default.png");
    QFile one(path);
    QVERIFY(one.open(QIODevice::WriteOnly));
    one.write(pngBytes({40, 20}, Qt::green));
    one.close();
    if (doubled.isValid()) {
        QFile two(dir.filePath("btn_1_default@2x.png"));
        QVERIFY(two.open(QIODevice::WriteOnly));
        two.write(pngBytes(doubled, Qt::blue));
    }
    const std::optional<QPixmap> picture = loadPicture(path, ratio);
    QVERIFY(picture);
    QCOMPARE(picture->deviceIndependentSize().toSize(), QSize(40, 20));
    QCOMPARE(picture->toImage().pixelColor(0, 0), shown);
    QFile alone(dir.filePath("alone@2x.png"));  // an @2x file without its 1x file is no picture
    QVERIFY(alone.open(QIODevice::WriteOnly));
    alone.write(pngBytes({80, 40}, Qt::blue));
    alone.close();
    QVERIFY(!loadPicture(dir.filePath("alone.png"), 2));
}

// Drawn as a label draws its text, so it looks exactly like one; an "&" in a skin name is no
// shortcut.
void TestControls::clickLabelLooksLikeALabel()
{
    QWidget window;
    QFont font = window.font();
    font.setPixelSize(10);
    font.setUnderline(true);
    window.setFont(font);
    QLabel plain(&window);
    ClickLabel link(&window);
    const QString text = QStringLiteral("[skin: Rock & Roll, a name long enough to wrap]");
    plain.setText(text);
    link.setText(text);
    for (QWidget* w : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&link)}) {
        w->setProperty("wordWrap", true);
        w->setProperty("alignment", QVariant::fromValue(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop));
        w->resize(120, 40);
    }
    QCOMPARE(link.text(), text);
    QVERIFY(link.wordWrap());
    QCOMPARE(link.grab().toImage(), plain.grab().toImage());
    QVERIFY(link.shortcut().isEmpty());
}

void TestControls::radioGroupSelection()
{
    RadioGroup group;
    QSignalSpy clicks(&group, &RadioGroup::clicked);
    group.setItemIndex(1);  // before the items, as a form may do
    group.setItems({"Yes", "No"});
    QCOMPARE(group.itemIndex(), 1);
    group.setItemIndex(0);
    QCOMPARE(group.itemIndex(), 0);
    group.setItemIndex(-1);
    QCOMPARE(group.itemIndex(), -1);
    group.setItemIndex(7);
    QCOMPARE(group.itemIndex(), -1);
    QCOMPARE(clicks.count(), 0);  // only the user's choice counts as a click

    auto buttons = group.findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 2);
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(4, buttons[1]->height() / 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(group.itemIndex(), 1);
}

// Tab lands on the selected item (never silently on the first), the arrows move the selection,
// and a selection the program makes is where Tab lands next.
void TestControls::radioGroupKeyboard()
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* group = new RadioGroup(&window);
    group->setItems({"Byte", "KByte", "MByte"});  // as the form does: the items follow the group
    group->setItemIndex(2);
    auto* after = new QLineEdit(&window);
    auto* column = new QVBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(group), static_cast<QWidget*>(after)})
        column->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto buttons = group->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 3);
    QSignalSpy clicks(group, &RadioGroup::clicked);

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), buttons[2]);
    QTest::keyClick(buttons[2], Qt::Key_Space);
    QCOMPARE(group->itemIndex(), 2);
    clicks.clear();

    QTest::keyClick(buttons[2], Qt::Key_Up);
    QCOMPARE(group->itemIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), buttons[1]);
    QCOMPARE(clicks.count(), 1);
    QTest::keyClick(buttons[1], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), buttons[1]);

    QTest::keyClick(buttons[1], Qt::Key_Tab);
    group->setItemIndex(0);  // as a size preset does
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), buttons[0]);
    QTest::keyClick(buttons[0], Qt::Key_Down);
    QCOMPARE(group->itemIndex(), 1);

    group->setItemIndex(-1);  // nothing selected: the first item takes the focus
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), buttons[0]);
}

void TestControls::folderFieldBrowse()
{
    QWidget parent;
    QStringList answers;  // the dialog's picks, in turn; none left: cancelled
    QStringList starts;
    DirectoryEdit field(&parent);
    field.setChooser([&](const QString& start) {
        starts << start;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    field.setGeometry(10, 20, 100, 22);
    field.placeBrowseButton();
    QCOMPARE(field.browseButton()->geometry(), QRect(110, 20, 23, 22));
    field.setText("/kept");
    field.browse();  // cancelled
    QCOMPARE(field.text(), QStringLiteral("/kept"));
    answers << "/chosen";
    QTest::mouseClick(field.browseButton(), Qt::LeftButton);
    QCOMPARE(field.text(), QStringLiteral("/chosen"));
    QCOMPARE(starts, (QStringList{"/kept", "/kept"}));  // the dialog starts from the field
    field.setEnabled(false);
    QVERIFY(!field.browseButton()->isEnabled());
}

void TestControls::messageBoxShowsTitle_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("short message") << int(QMessageBox::NoIcon) << QStringLiteral("Skin not updated");
    QTest::newRow("error box") << int(QMessageBox::Critical) << QStringLiteral("x.\n\nPress Ok.");
}

// The shortest texts used to make boxes narrower than their title "Quarnelbox".
void TestControls::messageBoxShowsTitle()
{
    QFETCH(int, icon);
    QFETCH(QString, text);
    QWidget window;
    QFont small = window.font();
    small.setPixelSize(10);  // the main window's own font, which its boxes inherit
    window.setFont(small);
    const std::unique_ptr<QMessageBox> box = makeMessageBox(
        QMessageBox::Icon(icon), QStringLiteral("Quarnelbox"), text, QMessageBox::Ok, &window);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QFont title = QApplication::font();
    title.setBold(true);
    QVERIFY2(box->width() >= QFontMetrics(title).horizontalAdvance(QStringLiteral("Quarnelbox")) + 150,
             qPrintable(QString::number(box->width())));
    QVERIFY(box->width() >= widthForTitle(QStringLiteral("Quarnelbox")));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
