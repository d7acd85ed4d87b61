#include "app/mapimage.h"

#include "view/mapsurface.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vtme {

// Pointer events, as the handlers see them:
//  1. A left press over the visible part of the surface starts a capture: from
//     then on every move, press and release is reported wherever the pointer
//     is, until the left release, which ends the capture.
//  2. Without a capture only events over the visible part are reported. Qt's
//     implicit grab keeps sending us events after a right or middle press even
//     outside; those are dropped here, since such presses capture nothing.
//  3. A left press that reaches us beside the visible part (through the grab of
//     a button held before) belongs to another control: nothing is reported
//     until that left button is released. A left press on the scroll box margin
//     never reaches us at all: the viewport takes Qt's grab.
//  4. A capture that is lost ends as a left release at -1, -1, so the stroke
//     always ends: the error box (the window calls cancelCapture first) or
//     another modal window opens (WindowBlocked), another window takes the focus
//     (WindowDeactivate), the surface hides, a popup opens (it takes Qt's grab
//     and tells the surface nothing: an application event filter watches for
//     it while the capture lasts), or any later event shows the left button up
//     although its release never reached us.
//  5. Buttons other than left, right and middle are ignored.

namespace {

bool IsReportedButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

// Far beyond any screen, and well inside int: a bogus position cannot overflow.
constexpr double PixelLimit = 1.0e6;

// The surface pixel under the pointer. Floor, not rounding: on a scaled screen a
// logical position of 10.7 is still inside pixel 10, and -0.5 is left of pixel 0.
// A NaN would pass through clamp unchanged, and casting it to int would be
// undefined, so it is sent to a pixel far off the surface first: it paints nothing.
int PixelCoordinate(double logical)
{
    if (std::isnan(logical)) {
        return static_cast<int>(-PixelLimit);
    }
    return static_cast<int>(std::clamp(std::floor(logical), -PixelLimit, PixelLimit));
}

QPoint PixelOf(const QMouseEvent *event)
{
    const QPointF pos = event->position();
    return {PixelCoordinate(pos.x()), PixelCoordinate(pos.y())};
}

ShiftState ShiftOf(const QMouseEvent *event, bool doubleClick = false)
{
    return {event->modifiers(), event->buttons(), doubleClick};
}

} // namespace

MapImage::MapImage(QWidget *parent) : QWidget(parent)
{
    // Resizing never changes what is already shown, and every exposed pixel is
    // painted from the surface: no background fill needed.
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true); // moves without a button update the status text
}

void MapImage::setSurface(const MapSurface *surface)
{
    mSurface = surface;
    update();
}

bool MapImage::isCapturing() const
{
    return mCapturing;
}

void MapImage::beginCapture()
{
    mCapturing = true;
    qApp->installEventFilter(this);
}

void MapImage::endCapture()
{
    mCapturing = false;
    qApp->removeEventFilter(this);
}

void MapImage::cancelCapture()
{
    if (!mCapturing) {
        return;
    }
    endCapture();
    const ShiftState shift{QApplication::keyboardModifiers(),
                           QApplication::mouseButtons() & ~Qt::MouseButtons(Qt::LeftButton), false};
    emit mouseUp(Qt::LeftButton, shift, -1, -1);
}

bool MapImage::event(QEvent *event)
{
    switch (event->type()) {
    // The window will not see the left release: a modal window (WindowBlocked
    // reaches every child of the blocked window), another window taking the
    // focus, or this widget leaving the screen.
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        cancelCapture();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool MapImage::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application only while a capture lasts.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto *widget = static_cast<const QWidget *>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Popup) {
            cancelCapture();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MapImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (mSurface == nullptr) {
        painter.fillRect(area, Qt::white);
        return;
    }
    // One to one in logical pixels; on a scaled screen the painter's default
    // (no smoothing) keeps the tiles' pixels sharp.
    painter.drawImage(area, mSurface->image(), area);
}

void MapImage::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

void MapImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends press, release, double click, release: the double click stands
    // for the second press.
    press(event, true);
}

void MapImage::press(QMouseEvent *event, bool doubleClick)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    if (!IsReportedButton(button)) {
        return;
    }
    dropStaleCapture(event);
    const QPoint pixel = PixelOf(event);
    if (!mCapturing) {
        if (mForeignLeft) {
            return;
        }
        if (!overVisiblePart(pixel)) {
            mForeignLeft = button == Qt::LeftButton;
            return;
        }
        // Before the signal: its handler may already cancel the capture.
        if (button == Qt::LeftButton) {
            beginCapture();
        }
    }
    emit mouseDown(button, ShiftOf(event, doubleClick), pixel.x(), pixel.y());
}

void MapImage::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    dropStaleCapture(event);
    if (mForeignLeft) {
        return;
    }
    const QPoint pixel = PixelOf(event);
    if (mCapturing || overVisiblePart(pixel)) {
        emit mouseMove(ShiftOf(event), pixel.x(), pixel.y());
    }
}

void MapImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    if (!IsReportedButton(button)) {
        return;
    }
    const QPoint pixel = PixelOf(event);
    if (button == Qt::LeftButton) {
        if (mCapturing) {
            endCapture();
            emit mouseUp(button, ShiftOf(event), pixel.x(), pixel.y());
            return;
        }
        if (mForeignLeft) {
            mForeignLeft = false;
            return;
        }
    } else {
        dropStaleCapture(event);
        if (mForeignLeft) {
            return;
        }
    }
    if (mCapturing || overVisiblePart(pixel)) {
        emit mouseUp(button, ShiftOf(event), pixel.x(), pixel.y());
    }
}

void MapImage::dropStaleCapture(const QMouseEvent *event)
{
    // The left button is up although its release never came (a popup or another
    // grab took it): the capture is over.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    mForeignLeft = false;
    cancelCapture();
}

bool MapImage::overVisiblePart(QPoint pixel) const
{
    // visibleRegion() leaves out what the scroll box viewport clips.
    return visibleRegion().contains(pixel);
}

} // namespace vtme
