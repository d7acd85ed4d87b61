#include "windowwatch.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vtme {

namespace {

constexpr QSize MinimumOuterSize(640, 480); // frame and caption included

} // namespace

WindowWatch::WindowWatch(QMainWindow *window) : QObject(window), mWindow(window) {}

void WindowWatch::windowEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        followFrame();
        break;
    case QEvent::WindowUnblocked:
        if (!mWatchingHover) {
            mWatchingHover = true;
            qApp->installEventFilter(this);
        }
        break;
    default:
        break;
    }
}

bool WindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application from a modal window's closing until a
    // stale mark has been dropped or the pointer has left the window. Only events that
    // reach a control count: the window's own come before Qt has told the
    // controls who is entered (which it may do late, at the first move).
    if (!watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move says where the pointer is: asking the window system instead
        // would cost a round trip to the X server for each move of a stroke.
        dropStaleHover(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::HoverMove:
    case QEvent::Leave:
        dropStaleHover(QCursor::pos());
        break;
    case QEvent::Enter:
        // Qt's late enter for the control where the pointer was when the
        // modal window closed may come after the move that left it.
        QTimer::singleShot(0, this, [this] {
            if (mWatchingHover) {
                dropStaleHover(QCursor::pos());
            }
        });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowWatch::dropStaleHover(QPoint pointer)
{
    bool dropped = false;
    bool anyUnder = false;
    for (QWidget *control : mWindow->findChildren<QWidget *>()) {
        if (!control->testAttribute(Qt::WA_UnderMouse)) {
            continue;
        }
        const QPoint local = control->mapFromGlobal(pointer);
        if (control->isVisible() && control->rect().contains(local)) {
            anyUnder = true;
            continue;
        }
        control->setAttribute(Qt::WA_UnderMouse, false);
        if (control->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(pointer),
                                   QPointF(local));
            QApplication::sendEvent(control, &hoverLeave);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
        control->update();
        dropped = true;
    }
    // Qt's late enter may still be on its way until a mark went stale once,
    // or the pointer has left the window.
    if ((dropped && !anyUnder) || !mWindow->frameGeometry().contains(pointer)) {
        mWatchingHover = false;
        qApp->removeEventFilter(this);
    }
}

void WindowWatch::followFrame()
{
    // The frame may arrive a moment after the window is shown.
    if (!mWindow->isVisible()) {
        return;
    }
    const QSize frame = mWindow->frameGeometry().size() - mWindow->geometry().size();
    if (frame == mFrameSeen) {
        return;
    }
    // The first real frame moves the window once, to be centered with it.
    const bool frameArrived = !frame.isNull() && (!mFrameSeen.isValid() || mFrameSeen.isNull());
    mFrameSeen = frame;
    mWindow->setMinimumSize(std::max(0, MinimumOuterSize.width() - frame.width()),
                            std::max(0, MinimumOuterSize.height() - frame.height()));
    if (frameArrived && !mWindow->isMaximized() && !mWindow->isFullScreen()) {
        centerOnDesktop(frame);
    }
}

void WindowWatch::centerOnDesktop(QSize frame)
{
    const QScreen *desktop = mWindow->screen();
    if (desktop == nullptr) {
        return;
    }
    const QRect area = desktop->availableGeometry();
    const QSize outer = mWindow->size() + frame;
    mWindow->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                  area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

} // namespace vtme
