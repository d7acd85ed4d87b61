#include "tiled/tiledimport.h"

#include "map/mapgrid.h"
#include "tiled/boundedfile.h"
#include "tiled/importchecks.h"
#include "tiled/importmodel.h"
#include "tiled/tiledformat.h"
#include "tiled/tmjreader.h"
#include "tiled/tmxreader.h"

namespace vtme::tiled {

// The import in four parts, one file each: the XML reader (tmxreader.*), the
// JSON reader (tmjreader.*), the layer data decoders both share (layerdata.*)
// and the checks of what is accepted (importchecks.*), over what the readers
// hand on (importmodel.*).

void ImportTiledBytes(const std::string &path, const std::string &bytes, MapGrid &map,
                      std::string *tilesetPath)
{
    TiledMap parsed;
    if (StartsWithAfterSpace(bytes, '<')) {
        parsed = ReadTmx(bytes);
    } else if (StartsWithAfterSpace(bytes, '{')) {
        parsed = ReadTmj(bytes);
    } else {
        Refuse("not a TMX or TMJ map");
    }
    map = ToGrid(path, parsed);
    if (tilesetPath) {
        // ToGrid has made sure that there is exactly one tileset, so front() exists.
        const std::string &source = parsed.tilesets.front().source;
        *tilesetPath = source.empty() ? std::string() : TilesetPathOf(path, source);
    }
}

// The size limit is applied while reading, before any parsing starts.
void ImportTiledFile(const std::string &path, MapGrid &map, std::string *tilesetPath)
{
    ImportTiledBytes(path, ReadBoundedFile(path, MaxFileBytes), map, tilesetPath);
}

} // namespace vtme::tiled
