#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

class QEvent;
class QMainWindow;

namespace vtme {

// Two things the main window needs from the desktop and from Qt that neither
// gives by itself:
//  - Frame-following: Qt sizes the client area, the desktop adds the frame,
//    known only once the window is shown. The minimum size keeps the outer
//    size at least 640 x 480, and the first real frame centers the window once.
//  - Stale hover: when a modal window closes, Qt tells the control under the
//    pointer it is entered but not, later, that the pointer has left it: its
//    hover look would stay. From then on, until that has been mended once or
//    the pointer has left the window, every move ends such marks where the
//    pointer no longer is.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(QMainWindow *window);

    // The window's events, after the window has handled them.
    void windowEvent(const QEvent *event);
    // Centers the window on its screen's available area as if its frame were
    // `frame` around it.
    void centerOnDesktop(QSize frame);

protected:
    // Watches pointer moves after a modal window has closed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followFrame();
    void startHoverWatch();
    void stopHoverWatch();
    void note(QWidget *entered);
    // One drop at the next turn of the event loop, however many events ask.
    void queueDrop();
    void dropStaleHover(QPoint pointer); // pointer: global position

    QMainWindow *mWindow;
    bool mWatchingHover = false;
    bool mDropQueued = false;
    // Where the pointer is, from the events themselves (asking the X server
    // costs a round trip): a move's position, or an enter's until a move came.
    std::optional<QPoint> mPointer;
    bool mMoveSeen = false;
    // The controls entered since the watch began: those that may carry a
    // hover mark. A walk over every child would visit the file dialogs'
    // whole trees, which the window owns.
    std::vector<QPointer<QWidget>> mMarked;
    QSize mFrameSeen{-1, -1}; // frame size the minimum size was last set for
};

} // namespace vtme
