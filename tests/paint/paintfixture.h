#pragma once

// The real window for palette and painting tests: its settings file beside the
// test executable, real mouse input through the window (Qt's grab included),
// and pixel helpers for the surface.

#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>

#include "mainfrm.h"
#include "mapimage.h"
#include "windowini.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace vtme::test {

// The grid colour of GridOnIni as the surface holds it.
constexpr QRgb LineColour = 0xFFFF00FF;

// Makes and shows the window; mouse helpers take surface pixel positions.
class PaintWindow
{
public:
    PaintWindow() : w(std::make_unique<TfrmMain>())
    {
        w->show();
        w->activateWindow();
        ok = QTest::qWaitForWindowExposed(w.get());
        QApplication::processEvents();
    }
    ~PaintWindow() { releaseAll(); }
    PaintWindow(const PaintWindow &) = delete;
    PaintWindow &operator=(const PaintWindow &) = delete;

    TfrmMain *operator->() const { return w.get(); }
    TfrmMain *get() const { return w.get(); }
    QWindow *handle() const { return w->windowHandle(); }

    // Window position of a surface pixel (also beyond the surface's edges).
    QPoint at(QPoint pixel) const { return w->imgWork->mapTo(w.get(), pixel); }

    void press(Qt::MouseButton button, QPoint pixel, Qt::KeyboardModifiers keys = {}) const
    {
        QTest::mousePress(handle(), button, keys, at(pixel));
    }
    void release(Qt::MouseButton button, QPoint pixel) const
    {
        QTest::mouseRelease(handle(), button, {}, at(pixel));
    }
    void click(Qt::MouseButton button, QPoint pixel) const
    {
        QTest::mouseClick(handle(), button, {}, at(pixel));
    }
    void move(QPoint pixel) const { QTest::mouseMove(handle(), at(pixel)); }

    // Scrolls so that the far right and bottom of the surface are in view.
    void scrollToEnd() const
    {
        w->scbMain->horizontalScrollBar()->setValue(w->scbMain->horizontalScrollBar()->maximum());
        w->scbMain->verticalScrollBar()->setValue(w->scbMain->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    bool visible(QPoint pixel) const { return w->imgWork->visibleRegion().contains(pixel); }

    QString status() const { return w->stbMainPanel1->text(); }
    const QImage &surface() const { return w->Surface->image(); }

    // Held buttons live in QtTest's global state: never let one leak out.
    void releaseAll() const
    {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                       Qt::BackButton, Qt::ForwardButton}) {
            if (QTestPrivate::qtestMouseButtons.testFlag(button)) {
                QTest::mouseRelease(handle(), button, {}, at(QPoint(100, 100)));
            }
        }
    }

    bool ok = false;

private:
    std::unique_ptr<TfrmMain> w;
};

// First pixel of cell (c, r)'s square.
inline QPoint cellPixel(int c, int r, int dx = 0, int dy = 0)
{
    return {CellToPixel(c) + dx, CellToPixel(r) + dy};
}

// Cell (c, r)'s square exactly as a drawn tile, every pixel of it: with Lines::On
// its top row (rows 1 to 18) and left column (columns 1 to 25) in the line colour,
// as iwg leaves it; with Lines::Off all of it from the tile, as painting leaves it.
enum class Lines { Off, On };
inline bool squareIs(const QImage &surface, int c, int r, const QImage &tile, Lines lines)
{
    for (int j = 0; j < TileSize; ++j) {
        for (int i = 0; i < TileSize; ++i) {
            const bool line = lines == Lines::On && ((j == 0 && r > 0) || (i == 0 && c > 0));
            const QRgb expected = line ? LineColour : (tile.pixel(i, j) | 0xFF000000);
            if (surface.pixel(CellToPixel(c) + i, CellToPixel(r) + j) != expected) {
                return false;
            }
        }
    }
    return true;
}

} // namespace vtme::test
