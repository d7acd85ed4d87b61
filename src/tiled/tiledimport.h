#pragma once

#include <string>

namespace vtme {
class MapGrid;
} // namespace vtme

namespace vtme::tiled {

// Reads a TMX or TMJ file (told apart by its first byte that is not white
// space) that holds a map of ours, and stores its values in map. An external
// tileset is looked up beside the file. Anything that is not such a map is an
// EditorError saying what is wrong; map is left as it was. tilesetPath, when
// given, gets the path of the external tileset read (empty when embedded).
void ImportTiledFile(const std::string &path, MapGrid &map, std::string *tilesetPath = nullptr);

// The same, for the bytes of a file already read; path names the file in
// messages and places an external tileset.
void ImportTiledBytes(const std::string &path, const std::string &bytes, MapGrid &map,
                      std::string *tilesetPath = nullptr);

} // namespace vtme::tiled
