#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QEvent;
class QMainWindow;

namespace vtme {

// The stale hover mark: when a modal window closes, Qt tells the control under
// the pointer it is entered but not, later, that the pointer has left it: its
// hover look would stay. From then on, until that has been mended once or the
// pointer has left the window, every move ends such marks where the pointer no
// longer is.
class HoverWatch : public QObject
{
public:
    explicit HoverWatch(QMainWindow *window);

    // The window's events, after the window has handled them.
    void windowEvent(const QEvent *event);

protected:
    // Watches pointer moves after a modal window has closed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void stop();
    void note(QWidget *entered);
    // One drop at the next turn of the event loop, however many events ask.
    void queueDrop();
    void dropStaleHover(QPoint pointer); // pointer: global position

    QMainWindow *mWindow;
    bool mWatching = false;
    bool mDropQueued = false;
    // Where the pointer is, from the events themselves (asking the X server
    // costs a round trip): a move's position, or an enter's until a move came.
    std::optional<QPoint> mPointer;
    bool mMoveSeen = false;
    // The controls entered since the watch began: those that may carry a
    // hover mark. A walk over every child would visit the file dialogs'
    // whole trees, which the window owns.
    std::vector<QPointer<QWidget>> mMarked;
};

} // namespace vtme
