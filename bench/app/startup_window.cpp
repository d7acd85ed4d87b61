// The second floor: a plain window that does what the editor's first frame needs
// and no more. Four tool bars holding 25 icon buttons, a status bar with two
// panels of text (the first text drawn starts the font machinery), and an
// 832 x 608 image in a scroll area, until its first frame. With the argument
// "settled" it ends instead once its event loop first runs dry after that
// frame. It makes no file dialog, as the editor makes its own at first use.
#include "firstpaint.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int ButtonsPerBar[] = {5, 1, 7, 12}; // 25 buttons in all, as the editor has

class ImageWidget : public QWidget
{
public:
    explicit ImageWidget(QWidget *parent) : QWidget(parent), mImage(832, 608, QImage::Format_RGB32)
    {
        mImage.fill(QColor(0x30, 0x90, 0x30));
        setFixedSize(mImage.size());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), mImage, event->rect());
    }

private:
    QImage mImage;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(792, 566);

    int hue = 0;
    for (int bar = 0; bar < 4; ++bar) {
        auto *toolBar = new QToolBar(&window);
        toolBar->setIconSize(QSize(32, 32));
        for (int i = 0; i < ButtonsPerBar[bar]; ++i) {
            QPixmap icon(32, 32);
            icon.fill(QColor::fromHsv((hue += 14) % 360, 200, 200));
            auto *button = new QToolButton(toolBar);
            button->setIcon(QIcon(icon));
            toolBar->addWidget(button);
        }
        if (bar >= 2) {
            window.addToolBarBreak();
        }
        window.addToolBar(toolBar);
    }

    auto *scroll = new QScrollArea(&window);
    scroll->setWidget(new ImageWidget(scroll));
    window.setCentralWidget(scroll);

    window.statusBar()->addWidget(new QLabel(QStringLiteral("A status panel with text")));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("0;0")), 1);

    window.show();
    new ExitAfterFirstFrame(&window, AfterFirstFrame(argc, argv));
    return QApplication::exec();
}
