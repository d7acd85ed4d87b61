#include "app/framewatch.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>

namespace vtme {

namespace {

constexpr QSize MinimumOuterSize(640, 480); // frame and caption included

} // namespace

FrameWatch::FrameWatch(QMainWindow *window) : QObject(window), mWindow(window) {}

void FrameWatch::windowEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        followFrame();
        break;
    default:
        break;
    }
}

void FrameWatch::followFrame()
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

void FrameWatch::centerOnDesktop(QSize frame)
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
