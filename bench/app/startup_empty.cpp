// The floor: an empty widget shown until its first paint.
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(792, 566);
    new QuitAtFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
