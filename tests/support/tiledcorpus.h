#pragma once

// Maps for the Tiled bridge's tests: every tile at every cell position across
// 19 maps, random maps, all grass, and the values Tiled's gids cannot hold.

#include "map/mapgrid.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <random>
#include <utility>

namespace vtme::test {

// The values that have no gid of their own (measured to draw wrong, flipped
// or no tiles when written as value + 1).
inline const QList<int32_t> OutOfRangeValues = {-1,
                                                2147483647,
                                                -2147483647 - 1,
                                                1 << 28,
                                                (1 << 29) + 1,
                                                (1 << 30) + 1,
                                                -(1 << 29),
                                                19,
                                                20,
                                                100,
                                                255,
                                                4096};

inline MapGrid CellMap(int32_t (*valueAt)(int index, int seed), int seed)
{
    MapGrid map;
    for (int i = 0; i < CellCount; ++i) {
        map.SetCell(i % MapCols, i / MapCols, valueAt(i, seed));
    }
    return map;
}

// Named maps; full adds the 19 shifted maps that put every tile everywhere.
inline QList<std::pair<QString, MapGrid>> TiledCorpus(bool full)
{
    QList<std::pair<QString, MapGrid>> maps;
    const int shifts = full ? TileCount : 1;
    for (int k = 0; k < shifts; ++k) {
        maps.append({QStringLiteral("every-%1").arg(k),
                     CellMap([](int i, int seed) { return int32_t((i + seed) % TileCount); }, k)});
    }
    for (int seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        MapGrid map;
        for (int i = 0; i < CellCount; ++i) {
            map.SetCell(i % MapCols, i / MapCols, int32_t(random() % TileCount));
        }
        maps.append({QStringLiteral("random-%1").arg(seed), map});
    }
    MapGrid grass;
    grass.FillMap(0);
    maps.append({QStringLiteral("grass"), grass});
    // Values without a tile only after row 0: a check of the first row alone
    // would miss them. (Kept before the next map, which stays the last.)
    MapGrid late = CellMap([](int i, int) { return int32_t(i % TileCount); }, 0);
    late.SetCell(3, 12, 99);
    late.SetCell(MapCols - 1, MapRows - 1, -1);
    maps.append({QStringLiteral("late-out-of-range"), late});
    // The twelve values spread over the map, tiles around them.
    MapGrid odd = CellMap([](int i, int) { return int32_t(i % TileCount); }, 0);
    for (int k = 0; k < OutOfRangeValues.size(); ++k) {
        const int i = k * 41 + 3;
        odd.SetCell(i % MapCols, i / MapCols, OutOfRangeValues[k]);
    }
    maps.append({QStringLiteral("out-of-range"), odd});
    return maps;
}

} // namespace vtme::test
