// The competitor of the front end's start-up row in bench/run: a bare Qt window of the front end's
// size, shown. bench/run times both from exec to the first flush of the window's pixels.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(500, 360);
    window.show();
    return QApplication::exec();
}
