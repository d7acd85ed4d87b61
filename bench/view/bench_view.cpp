// The map surface's drawing against plain memory copies of the same size.
//
//   BM_RedrawWithGrid  drawAllCellsWithGrid of a map that differs in every
//                      cell, the one pass New and Open draw with
//                                                    floor BM_SurfaceMemcpy  (<= 1.3x)
//   BM_DrawCell        one cell, change listener set  floor BM_SquareRowCopy  (<= 3x)
//
// Each is repeated 10 times; the closing table compares the medians of the
// repetitions, so one lucky repetition of either side does not flip the verdict.
// Exit status 1 when a ratio is over its limit.

#include "floorreporter.h"
#include "map/mapgrid.h"
#include "view/mapsurface.h"
#include "view/tileset.h"

#include <QPalette>
#include <QRect>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vtme;

namespace {

constexpr size_t SurfacePixels = size_t(MapWidth) * MapHeight;

const TileSet &Tiles()
{
    static const TileSet Set;
    return Set;
}

// Two maps that differ in every cell: the surface skips squares that already
// show their tile, so each full redraw alternates between them.
MapGrid BusyGrid(int32_t shift = 0)
{
    MapGrid grid;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            grid.SetCell(c, r, (c * 7 + r * 3 + shift) % TileCount);
        }
    }
    return grid;
}

void BM_SurfaceMemcpy(benchmark::State &state)
{
    std::vector<uint32_t> from(SurfacePixels, 0x11223344);
    std::vector<uint32_t> to(SurfacePixels, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), SurfacePixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SurfacePixels * 4));
}
BENCHMARK(BM_SurfaceMemcpy)->Repetitions(10)->ReportAggregatesOnly(false);

void BM_RedrawWithGrid(benchmark::State &state)
{
    MapSurface surface(Tiles());
    surface.setChangeListener([](const QRect &rect) { benchmark::DoNotOptimize(rect); });
    const MapGrid grids[2] = {BusyGrid(), BusyGrid(1)};
    const QPalette palette;
    int next = 0;
    for (auto _ : state) {
        surface.drawAllCellsWithGrid(grids[next], 0, palette);
        next = 1 - next;
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SurfacePixels * 4));
}
BENCHMARK(BM_RedrawWithGrid)->Repetitions(10)->ReportAggregatesOnly(false);

// The design's two operations on their own (iwr's cells, iwg's lines), for
// seeing where the time goes.
void BM_DrawAllCells(benchmark::State &state)
{
    MapSurface surface(Tiles());
    const MapGrid grids[2] = {BusyGrid(), BusyGrid(1)};
    int next = 0;
    for (auto _ : state) {
        surface.drawAllCells(grids[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawAllCells)->Repetitions(10)->ReportAggregatesOnly(false);

void BM_DrawGridLines(benchmark::State &state)
{
    MapSurface surface(Tiles());
    const QPalette palette;
    int32_t color = 0;
    for (auto _ : state) {
        // A color the lines do not have yet, so every line pixel is written.
        surface.drawGridLines(color, palette);
        color ^= 0xFFFFFF;
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawGridLines)->Repetitions(10)->ReportAggregatesOnly(false);

// What Grid and Refresh draw: the lines on and off over a map as it is shown
// (only the line pixels change), and a map drawn again as it is shown (no
// pixel changes).
void BM_GridToggle(benchmark::State &state)
{
    MapSurface surface(Tiles());
    const MapGrid grid = BusyGrid();
    const QPalette palette;
    bool on = false;
    for (auto _ : state) {
        if (on) {
            surface.drawAllCellsWithGrid(grid, 0, palette);
        } else {
            surface.drawAllCells(grid);
        }
        on = !on;
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridToggle)->Repetitions(10)->ReportAggregatesOnly(false);

void BM_RedrawAsShown(benchmark::State &state)
{
    MapSurface surface(Tiles());
    const MapGrid grid = BusyGrid();
    const QPalette palette;
    for (auto _ : state) {
        surface.drawAllCellsWithGrid(grid, 0, palette);
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawAsShown)->Repetitions(10)->ReportAggregatesOnly(false);

// Both cell benchmarks walk the same cells in the same order.
struct CellWalk
{
    int32_t k = 0;
    int32_t c() const { return k % MapCols; }
    int32_t r() const { return k / MapCols; }
    void next() { k = (k + 37) % CellCount; }
};

void BM_SquareRowCopy(benchmark::State &state)
{
    std::vector<uint32_t> surface(SurfacePixels, 0);
    std::vector<uint32_t> tile(size_t(TileSize) * TileSize, 0x00406080);
    CellWalk walk;
    for (auto _ : state) {
        uint32_t *dst =
            surface.data() + size_t(walk.r()) * TileSize * MapWidth + size_t(walk.c()) * TileSize;
        const uint32_t *src = tile.data();
        for (int y = 0; y < TileSize; ++y, dst += MapWidth, src += TileSize) {
            std::memcpy(dst, src, TileSize * sizeof(uint32_t));
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
        walk.next();
    }
}
BENCHMARK(BM_SquareRowCopy)->Repetitions(10)->ReportAggregatesOnly(false);

void BM_DrawCell(benchmark::State &state)
{
    MapSurface surface(Tiles());
    surface.setChangeListener([](const QRect &rect) { benchmark::DoNotOptimize(rect); });
    CellWalk walk;
    for (auto _ : state) {
        surface.DrawCell(walk.c(), walk.r(), walk.k % TileCount);
        benchmark::DoNotOptimize(surface.image().constBits());
        benchmark::ClobberMemory();
        walk.next();
    }
}
BENCHMARK(BM_DrawCell)->Repetitions(10)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = bench::InitializeInterleaved(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(int(args.size()), args.data())) {
        return 1;
    }
    bench::FloorReporter reporter(
        {{"BM_RedrawWithGrid", "BM_SurfaceMemcpy", 1.3}, {"BM_DrawCell", "BM_SquareRowCopy", 3.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.allWithinLimits() ? 0 : 1;
}
