#pragma once

#include <QObject>
#include <QSize>

class QEvent;
class QMainWindow;

namespace vtme {

// Frame-following: Qt sizes the client area, the desktop adds the frame, known
// only once the window is shown. The minimum size keeps the outer size at
// least 640 x 480, and the first real frame centers the window once.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QMainWindow *window);

    // The window's events, after the window has handled them.
    void windowEvent(const QEvent *event);
    // Centers the window on its screen's available area as if its frame were
    // `frame` around it.
    void centerOnDesktop(QSize frame);

private:
    void followFrame();

    QMainWindow *mWindow;
    QSize mFrameSeen{-1, -1}; // frame size the minimum size was last set for
};

} // namespace vtme
