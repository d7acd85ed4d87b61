#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

// Ends the program once the watched window has painted for the first time:
// the window's own paint event comes first, its children follow in the same
// pass, so the quit waits for the event loop to come back.
class QuitAtFirstPaint : public QObject
{
public:
    explicit QuitAtFirstPaint(QObject *window) : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !mDone) {
            mDone = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mDone = false;
};
