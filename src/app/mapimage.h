#pragma once

#include "app/shiftstate.h"

#include <QWidget>

namespace vtme {

class MapGrid;
class MapSurface;

// imgWork: shows the map surface one to one with the pointing-hand cursor and
// reports presses, moves and releases in surface pixels. A left press captures
// the pointer until the left button is released; without that capture only
// events over the visible part of the surface are reported.
class MapImage : public QWidget
{
    Q_OBJECT

public:
    explicit MapImage(QWidget *parent = nullptr);
    void setSurface(const MapSurface *surface);
    // The cells shown, for screen readers (mapaccessible.h); not owned.
    void setMap(const MapGrid *map) { mMap = map; }
    const MapGrid *map() const { return mMap; }

    // Ends a left-button capture in progress, reporting it as a left release at
    // -1, -1 (before a modal box takes the pointer). Does nothing without one.
    void cancelCapture();
    bool isCapturing() const;

signals:
    void mouseDown(Qt::MouseButton button, vtme::ShiftState shift, int x, int y);
    void mouseMove(vtme::ShiftState shift, int x, int y);
    void mouseUp(Qt::MouseButton button, vtme::ShiftState shift, int x, int y);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void press(QMouseEvent *event, bool doubleClick);
    void beginCapture();
    void endCapture();
    void dropStaleCapture(const QMouseEvent *event);
    bool overVisiblePart(QPoint pixel) const;

    const MapSurface *mSurface = nullptr;
    const MapGrid *mMap = nullptr;
    // A left press on the surface holds the pointer until the left release.
    bool mCapturing = false;
    // The left button went down beside the surface (Qt's grab still sends us the
    // events of another button held before): another control owns that drag.
    bool mForeignLeft = false;
};

} // namespace vtme
