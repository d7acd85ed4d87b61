#pragma once

#include <QRect>
#include <QWidget>

#include <cstdio>

// What a program under test tells bench_e2e on its standard output once it is
// ready for input: its X window, then named rectangles in that window's
// coordinates, then "ready". One line each: "window <id>", "<name> <x> <y>
// <width> <height>".
inline void reportWindow(const QWidget &window)
{
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
}

// The part of widget that is on the screen, in its window's coordinates.
inline void reportVisible(const char *name, const QWidget &widget)
{
    const QRect visible = widget.visibleRegion().boundingRect();
    const QPoint origin = widget.mapTo(widget.window(), visible.topLeft());
    std::printf("%s %d %d %d %d\n", name, origin.x(), origin.y(), visible.width(),
                visible.height());
}

inline void reportReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}
