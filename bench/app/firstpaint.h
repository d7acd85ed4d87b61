#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

// Ends the process as soon as the shown widget's first frame has been painted
// and handed to the platform: the expose event of its window runs the whole
// paint of the widget tree and the flush. Work the program defers until after
// its first paint is not counted, as a user does not wait for it either.
// Both start-up probes end this same way, without tearing anything down.
class ExitAfterFirstFrame : public QObject
{
public:
    // Call after show(); then() runs after the frame instead of exiting.
    explicit ExitAfterFirstFrame(QWidget *widget, std::function<void()> then = {})
        : QObject(widget), mWidget(widget), mThen(std::move(then))
    {
        widget->installEventFilter(this);
        widget->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWidget && event->type() == QEvent::Paint) {
            mPainted = true;
        }
        const bool frameEvent =
            event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
        if (watched != mWidget->windowHandle() || !frameEvent || mInside || mDone) {
            return QObject::eventFilter(watched, event);
        }
        mInside = true;
        QCoreApplication::sendEvent(watched, event); // paints and flushes
        mInside = false;
        if (mPainted) {
            mDone = true;
            if (mThen) {
                mThen();
            } else {
                std::fflush(nullptr);
                std::_Exit(0);
            }
        }
        return true;
    }

private:
    QWidget *mWidget;
    std::function<void()> mThen;
    bool mPainted = false;
    bool mInside = false;
    bool mDone = false;
};

// Ends the process once it is settled after its first frame: the first time
// the event loop has nothing left to do and is about to wait. Work the program
// queues during or after its first paint (a zero timer, posted events) comes
// before that, and counts.
inline void ExitWhenSettled()
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [] {
                         std::fflush(nullptr);
                         std::_Exit(0);
                     });
}

// The probes' one argument: "settled" ends them at ExitWhenSettled instead of
// at the first frame.
inline std::function<void()> AfterFirstFrame(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "settled") == 0) {
        return ExitWhenSettled;
    }
    return {};
}
