// The floor: an empty widget of the editor's size, until its first frame (or,
// with the argument "settled", until its event loop first runs dry after it).
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(792, 566);
    window.show();
    new ExitAfterFirstFrame(&window, AfterFirstFrame(argc, argv));
    return QApplication::exec();
}
