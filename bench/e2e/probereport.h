#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QRect>
#include <QWidget>

#include <cstdio>

// What a program under test tells bench_e2e on its standard output once it is
// ready for input: its X window, then named rectangles in that window's
// coordinates, then "ready". One line each: "window <id>", "<name> <x> <y>
// <width> <height>", and "dialog ..." for the open dialog (reportDialog).
inline void ReportWindow(const QWidget &window)
{
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
}

// The part of widget that is on the screen, in its window's coordinates.
inline void ReportVisible(const char *name, const QWidget &widget)
{
    const QRect visible = widget.visibleRegion().boundingRect();
    const QPoint origin = widget.mapTo(widget.window(), visible.topLeft());
    std::printf("%s %d %d %d %d\n", name, origin.x(), origin.y(), visible.width(),
                visible.height());
}

// The same for the part of widget's contents (inside its frame and margins)
// that is on the screen: what a label repaints for a new text.
inline void ReportContents(const char *name, const QWidget &widget)
{
    const QRect visible = widget.visibleRegion().boundingRect() & widget.contentsRect();
    const QPoint origin = widget.mapTo(widget.window(), visible.topLeft());
    std::printf("%s %d %d %d %d\n", name, origin.x(), origin.y(), visible.width(),
                visible.height());
}

// How a file dialog is made, as numbers: its options, file and accept modes,
// modality, size grip, whether its parent is a window, and a checksum of its
// name filters and default suffix. Two dialogs made alike report alike.
inline void ReportDialog(const QFileDialog &dialog)
{
    const QByteArray filters = (dialog.nameFilters().join(QStringLiteral(";;")) + QLatin1Char('|') +
                                dialog.defaultSuffix())
                                   .toUtf8();
    std::printf("dialog %d %d %d %d %d %d %d\n", int(dialog.options()), int(dialog.fileMode()),
                int(dialog.acceptMode()), int(dialog.windowModality()),
                int(dialog.isSizeGripEnabled()),
                int(dialog.parentWidget() != nullptr && dialog.parentWidget()->isWindow()),
                int(qChecksum(filters)));
}

inline void ReportReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}
