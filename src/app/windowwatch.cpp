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
        startHoverWatch();
        break;
    default:
        break;
    }
}

void WindowWatch::startHoverWatch()
{
    // Where the pointer was before the modal window is no news of where it is.
    mPointer.reset();
    mMoveSeen = false;
    if (mWatchingHover) {
        return;
    }
    mWatchingHover = true;
    // Opening the modal window left every mark Qt knew of; those it makes from
    // now on come with enter events.
    mMarked.clear();
    qApp->installEventFilter(this);
}

void WindowWatch::stopHoverWatch()
{
    mWatchingHover = false;
    mMarked.clear();
    qApp->removeEventFilter(this);
}

void WindowWatch::note(QWidget *entered)
{
    if (entered == mWindow || entered->window() != mWindow) {
        return;
    }
    for (const QPointer<QWidget> &known : mMarked) {
        if (known == entered) {
            return;
        }
    }
    mMarked.emplace_back(entered);
}

void WindowWatch::queueDrop()
{
    if (mDropQueued) {
        return;
    }
    mDropQueued = true;
    QTimer::singleShot(0, this, [this] {
        mDropQueued = false;
        if (mWatchingHover) {
            dropStaleHover(mPointer ? *mPointer : QCursor::pos());
        }
    });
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
    auto *control = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move over a control that does not take it goes on up to the
        // window, which tracks the mouse: no need to watch hover moves too.
        mPointer = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        mMoveSeen = true;
        queueDrop();
        break;
    case QEvent::Leave:
        queueDrop();
        break;
    case QEvent::Enter:
        // Qt's late enter for the control where the pointer was when the
        // modal window closed may come after the move that left it: its
        // position counts only until a move has told a newer one.
        note(control);
        if (!mMoveSeen) {
            if (const auto *enter = dynamic_cast<const QEnterEvent *>(event)) {
                mPointer = enter->globalPosition().toPoint();
            }
        }
        queueDrop();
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
    // A copy: the events sent below pass through this filter too.
    const std::vector<QPointer<QWidget>> marked = mMarked;
    for (const QPointer<QWidget> &control : marked) {
        if (control.isNull() || !control->testAttribute(Qt::WA_UnderMouse)) {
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
        if (control) {
            control->update();
        }
        dropped = true;
    }
    // Controls Qt has since told they are left need no more watching.
    std::erase_if(mMarked, [](const QPointer<QWidget> &control) {
        return control.isNull() || !control->testAttribute(Qt::WA_UnderMouse);
    });
    // Qt's late enter may still be on its way until a mark went stale once,
    // or the pointer has left the window.
    if ((dropped && !anyUnder) || !mWindow->frameGeometry().contains(pointer)) {
        stopHoverWatch();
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
