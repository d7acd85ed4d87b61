/*
 * Decides whether a parsed Tiled map can become a map grid, and converts it if so. The map's shape
 * is checked first, then its single layer and tileset, and the cells last, so the later steps can
 * rely on the earlier ones. An external tileset is read from disk only once the map itself has
 * passed. The first mismatch ends the conversion with a message giving what was found.
 */
#include "tiled/importchecks.h"

#include "tiled/boundedfile.h"
#include "tiled/layerdata.h"
#include "tiled/tiledformat.h"
#include "tiled/tmjreader.h"
#include "tiled/tmxreader.h"

#include <optional>
#include <vector>

namespace vtme::tiled {

namespace {

// The slash is kept so that a file name can be appended directly: "a/b.tmx" gives "a/". A bare
// name gives an empty string, which leaves the tileset's path relative to the working directory.
std::string FolderPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TilesetInfo ReadExternalTileset(const std::string &mapPath, const std::string &source)
{
    const std::string path = TilesetPathOf(mapPath, source);
    try {
        const std::string bytes = ReadBoundedFile(path, MaxFileBytes);
        // The format is chosen by the first character after white space, not by the file's
        // extension.
        if (StartsWithAfterSpace(bytes, '<')) {
            return ReadTsx(bytes);
        }
        if (StartsWithAfterSpace(bytes, '{')) {
            return ReadTsj(bytes);
        }
        Refuse("it is not a TSX or JSON tileset");
    } catch (const Unplaced &refusal) {
        // An Unplaced error is raised again through RefuseUnplaced, so callers can still tell it
        // from other refusals; only the tileset's name is added.
        RefuseUnplaced("tileset '" + source + "': " + refusal.message());
    } catch (const EditorError &error) {
        Refuse("tileset '" + source + "' cannot be read: " + error.message());
    }
}

std::string CellName(std::size_t index)
{
    // Column before row, both from 0: index 27 is "cell 1,1".
    return "cell " + std::to_string(index % MapCols) + "," + std::to_string(index / MapCols);
}

} // namespace

std::string TilesetPathOf(const std::string &mapPath, const std::string &source)
{
    return source.starts_with('/') ? source : FolderPart(mapPath) + source;
}

MapGrid ToGrid(const std::string &path, const TiledMap &map)
{
    if (map.orientation != "orthogonal") {
        Refuse("the map is " +
               (map.orientation.empty() ? std::string("of no orientation")
                                        : "'" + map.orientation + "'") +
               ", not orthogonal");
    }
    if (map.width != MapCols || map.height != MapRows) {
        Refuse("the map is " + Shown(map.width) + " x " + Shown(map.height) +
               " cells, not 26 x 19");
    }
    if (map.tileWidth != TileSize || map.tileHeight != TileSize) {
        Refuse("the map's tiles are " + Shown(map.tileWidth) + " x " + Shown(map.tileHeight) +
               " pixels, not 32 x 32");
    }
    if (map.infinite) {
        Refuse("the map is infinite");
    }
    // Both tests are needed, since a single layer may be of another kind and leave map.layer
    // unset.
    if (map.layerCount != 1 || !map.layer) {
        Refuse("the map has " + std::to_string(map.layerCount) +
               (map.layer ? " layers" : " layers and no tile layer") + ", not one tile layer");
    }
    if (map.tilesets.size() != 1) {
        Refuse("the map has " + std::to_string(map.tilesets.size()) + " tilesets, not one");
    }
    const TileLayer &layer = *map.layer;
    if (layer.width != MapCols || layer.height != MapRows) {
        Refuse("the tile layer is " + Shown(layer.width) + " x " + Shown(layer.height) +
               " cells, not 26 x 19");
    }
    const TilesetRef &ref = map.tilesets.front();
    // This range makes the later cast to uint32_t lossless and keeps gid 0 free to mean an empty
    // cell.
    if (!ref.firstGid || *ref.firstGid < 1 || *ref.firstGid > int64_t(UINT32_MAX)) {
        Refuse("the tileset's firstgid is " + Shown(ref.firstGid) + ", not a gid");
    }
    // An empty source means the tileset is embedded in the map, so its details are already in ref.
    const TilesetInfo info =
        ref.source.empty() ? TilesetInfo{ref.tileWidth, ref.tileHeight, ref.tileCount, ref.image}
                           : ReadExternalTileset(path, ref.source);
    if (info.tileWidth != TileSize || info.tileHeight != TileSize ||
        info.tileCount != TilesetCount) {
        Refuse("the tileset is not ours: it has " + Shown(info.tileCount) + " tiles of " +
               Shown(info.tileWidth) + " x " + Shown(info.tileHeight) + ", not 20 of 32 x 32");
    }
    if (!info.image) {
        RefuseUnplaced(ref.source.empty() ? std::string("the tileset has no picture")
                                          : "tileset '" + ref.source + "' has no picture");
    }
    std::optional<std::vector<int32_t>> raw;
    if (layer.raw) {
        raw = ParseRaw(*layer.raw);
    }
    const auto firstGid = uint32_t(*ref.firstGid);
    MapGrid grid;
    for (std::size_t i = 0; i < layer.gids.size(); ++i) {
        const uint32_t gid = layer.gids[i];
        // Tested before the range, because a flip bit makes the gid so large that it would be
        // reported as no tile of the tileset.
        if (gid & FlipFlags) {
            Refuse(CellName(i) + " holds a flipped or rotated tile (gid " + std::to_string(gid) +
                   ")");
        }
        if (gid == 0) {
            Refuse(CellName(i) + " is empty");
        }
        // The first comparison guards the unsigned subtraction, which would wrap for a smaller
        // gid. With firstgid 1, gids 1 to 20 pass and become 0 to 19.
        if (gid < firstGid || gid - firstGid >= uint32_t(TilesetCount)) {
            Refuse(CellName(i) + " holds gid " + std::to_string(gid) +
                   ", which is no tile of the tileset");
        }
        int32_t value = int32_t(gid - firstGid);
        if (value == StandInId) {
            if (!raw) {
                Refuse(CellName(i) + " holds the stand-in tile, but the layer has no " +
                       std::string(RawProperty) + " to say which value it stands for");
            }
            value = (*raw)[i];
        }
        // Gids run row by row, so index 27 lands in column 1 of row 1.
        grid.SetCell(int32_t(i % MapCols), int32_t(i / MapCols), value);
    }
    return grid;
}

} // namespace vtme::tiled
