#include "app/hoverwatch.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace vtme {

HoverWatch::HoverWatch(QMainWindow *window) : QObject(window), mWindow(window) {}

void HoverWatch::windowEvent(const QEvent *event)
{
    if (event->type() == QEvent::WindowUnblocked) {
        start();
    }
}

void HoverWatch::start()
{
    // Where the pointer was before the modal window is no news of where it is.
    mPointer.reset();
    mMoveSeen = false;
    if (mWatching) {
        return;
    }
    mWatching = true;
    // Opening the modal window left every mark Qt knew of; those it makes from
    // now on come with enter events.
    mMarked.clear();
    qApp->installEventFilter(this);
}

void HoverWatch::stop()
{
    mWatching = false;
    mMarked.clear();
    qApp->removeEventFilter(this);
}

void HoverWatch::note(QWidget *entered)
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

void HoverWatch::queueDrop()
{
    if (mDropQueued) {
        return;
    }
    mDropQueued = true;
    QTimer::singleShot(0, this, [this] {
        mDropQueued = false;
        if (mWatching) {
            dropStaleHover(mPointer ? *mPointer : QCursor::pos());
        }
    });
}

bool HoverWatch::eventFilter(QObject *watched, QEvent *event)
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

void HoverWatch::dropStaleHover(QPoint pointer)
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
        stop();
    }
}

} // namespace vtme
