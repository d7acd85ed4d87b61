#pragma once

#include "io/editorerror.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtme::tiled {

// What the readers of Tiled's files (tmxreader.h, tmjreader.h) hand to the
// checks of what is accepted (importchecks.h), whichever format the map came
// in, and the two ways every part of the import refuses. For src/tiled alone.

[[noreturn]] void Refuse(const std::string &message);

// Something a well-formed file holds that a map of ours has no place for:
// refused rather than dropped, since the import would lose it unseen.
struct Unplaced : EditorError
{
    using EditorError::EditorError;
};

[[noreturn]] void RefuseUnplaced(const std::string &message);

// Elements and keys that Tiled writes for its own editing and that change
// nothing the map shows: accepted and dropped.
bool DroppedOnPurpose(const std::string &name);

// What the importer needs of a map, whichever format it came in.
struct TilesetRef
{
    std::optional<int64_t> firstGid;
    std::string source; // empty for an embedded tileset
    std::optional<int64_t> tileWidth, tileHeight, tileCount;
    bool image = false; // an embedded tileset has its picture
};

struct TileLayer
{
    std::optional<int64_t> width, height;
    std::vector<uint32_t> gids;
    std::optional<std::string> raw;
};

struct TiledMap
{
    std::string orientation;
    std::optional<int64_t> width, height, tileWidth, tileHeight;
    bool infinite = false;
    std::vector<TilesetRef> tilesets;
    int layerCount = 0;
    std::optional<TileLayer> layer; // the first tile layer
};

struct TilesetInfo
{
    std::optional<int64_t> tileWidth, tileHeight, tileCount;
    bool image = false;
};

// A whole decimal number, nothing before or after it.
std::optional<int64_t> ParseWhole(std::string_view text);

// A number for a message, "?" when there is none.
std::string Shown(std::optional<int64_t> value);

// Whether the first byte of bytes after a UTF-8 byte order mark and white
// space is ch: tells XML from JSON.
bool StartsWithAfterSpace(const std::string &bytes, char ch);

} // namespace vtme::tiled
