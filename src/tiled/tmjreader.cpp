/*
 * Parses TMJ maps and TSJ tilesets into the plain structs that the later checks work on. Each
 * object is read the same way: wanted values are fetched, unknown keys are refused, and keys that
 * would alter the drawing must be absent or neutral. A missing number is handed on as an empty
 * optional rather than refused here. Refuse is used for malformed or unreadable data,
 * RefuseUnplaced for valid content a map of ours cannot hold. ReadTmj and ReadTsj share
 * CheckJsonTileset, which treats an embedded tileset and a separate one alike.
 */
#include "tiled/tmjreader.h"

#include "map/mapgrid.h"
#include "tiled/layerdata.h"
#include "tiled/tiledformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vtme::tiled {

namespace {

QJsonObject ParseJsonObject(const std::string &bytes)
{
    QJsonParseError error;
    // fromRawData does not copy, so bytes has to stay alive and unchanged while the parse runs.
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        Refuse("malformed JSON at byte " + std::to_string(error.offset) + ": " +
               error.errorString().toStdString());
    }
    if (!doc.isObject()) {
        Refuse("the JSON is not an object");
    }
    return doc.object();
}

// An absent key gives an empty optional, but a key that is present with another type, null
// included, is refused.
std::optional<int64_t> JsonWhole(const QJsonObject &object, const char *key,
                                 const std::string &owner)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return std::nullopt;
    }
    const double d = value.toDouble(std::nan(""));
    // 9e15 lies just below 2^53, so a double holds every whole number in this range exactly and
    // the cast to int64_t cannot overflow. 32 passes and 32.5 does not; negative numbers pass too.
    if (!value.isDouble() || d != std::floor(d) || std::fabs(d) > 9e15) {
        Refuse(owner + " " + key + " is not a whole number");
    }
    return int64_t(d);
}

// Gives an empty string both for an absent key and for a value that is not a string. Where that
// difference matters, callers test isString first.
std::string JsonString(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}

// The keys an object may have (owner names it in a refusal); those of
// DroppedOnPurpose are accepted too.
void RefuseOtherKeys(const QJsonObject &object, std::initializer_list<std::string_view> known,
                     const std::string &owner)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (std::find(known.begin(), known.end(), key) == known.end() && !DroppedOnPurpose(key)) {
            RefuseUnplaced(owner + " has the key '" + key +
                           "', which a map of ours has no place for");
        }
    }
}

// A key that changes how a layer or tileset is drawn: absent or neutral.
void ExpectJson(const QJsonObject &object, const char *key, const QJsonValue &neutral,
                const std::string &what)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isUndefined() && value != neutral) {
        // QJsonDocument takes an array or an object but no bare value, so the value is wrapped in
        // an array and the brackets are cut off: an opacity of 0.5 prints as "[0.5]", and
        // substr(1, 3) leaves "0.5".
        const std::string shown =
            QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
        RefuseUnplaced(what + " (\"" + key + "\": " + shown.substr(1, shown.size() - 2) + ")");
    }
}

// The first property found ends the import; an absent or empty list passes.
void RefuseJsonProperties(const QJsonObject &object, const std::string &owner)
{
    for (const QJsonValue &property : object.value(QLatin1String("properties")).toArray()) {
        RefuseUnplaced(owner + " has the custom property '" +
                       JsonString(property.toObject(), "name") + "'");
    }
}

// An embedded tileset or a TSJ: its picture and nothing of its own per tile.
bool CheckJsonTileset(const QJsonObject &tileset, bool inMap)
{
    // A reference to an external tileset may carry little beyond its two keys and reports no
    // picture. With inMap false this branch is skipped, and "source" is then refused as an unknown
    // key.
    if (inMap && tileset.contains(QLatin1String("source"))) {
        RefuseOtherKeys(tileset, {"firstgid", "source"}, "the tileset reference");
        return false;
    }
    RefuseOtherKeys(tileset,
                    {"columns", "firstgid", "image", "imageheight", "imagewidth", "margin", "name",
                     "spacing", "tilecount", "tileheight", "tilewidth", "type", "version",
                     "tiledversion", "properties", "tiles", "class"},
                    "the tileset");
    RefuseJsonProperties(tileset, "the tileset");
    // Any entry is refused, even one with nothing but an id. Custom properties are looked at first
    // so that the message can name one.
    for (const QJsonValue &tile : tileset.value(QLatin1String("tiles")).toArray()) {
        const QJsonObject object = tile.toObject();
        const QJsonValue id = object.value(QLatin1String("id"));
        const std::string name = id.isDouble() ? std::to_string(id.toInteger()) : "?";
        RefuseJsonProperties(object, "tile " + name + " of the tileset");
        RefuseUnplaced("tile " + name + " of the tileset has attributes of its own");
    }
    ExpectJson(tileset, "spacing", 0, "the tileset's tiles are spaced apart");
    ExpectJson(tileset, "margin", 0, "the tileset's picture has a margin");
    return tileset.value(QLatin1String("image")).isString() &&
           !JsonString(tileset, "image").empty();
}

// Accepts data as an array of numbers or as a base64 string. Flip bits are left in the gids as
// they came.
std::vector<uint32_t> ReadJsonData(const QJsonObject &layer)
{
    const QJsonValue data = layer.value(QLatin1String("data"));
    const std::string encoding = JsonString(layer, "encoding");
    const std::string compression = JsonString(layer, "compression");
    if (data.isArray()) {
        // An array may state "csv" or no encoding; "base64" would contradict it.
        if (!encoding.empty() && encoding != "csv") {
            Refuse("layer data is an array but its encoding is '" + encoding + "'");
        }
        const QJsonArray array = data.toArray();
        if (array.size() != CellCount) {
            Refuse("layer data holds " + std::to_string(array.size()) + " cells, not " +
                   std::to_string(CellCount));
        }
        std::vector<uint32_t> gids;
        gids.reserve(CellCount);
        for (const QJsonValue &value : array) {
            const double d = value.toDouble(-1);
            // The range is tested before the cast, since converting a double outside uint32_t is
            // undefined. A value that is no number is caught by isDouble, and 4294967295 is the
            // largest accepted.
            if (!value.isDouble() || d < 0 || d > double(UINT32_MAX) || d != std::floor(d)) {
                Refuse(
                    "layer data holds " +
                    QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString() +
                    ", which is no gid");
            }
            gids.push_back(uint32_t(d));
        }
        return gids;
    }
    if (!data.isString()) {
        Refuse("the tile layer has no data");
    }
    // Text in CSV form is refused here, although DecodeLayerText could read it; an empty
    // compression means plain base64.
    if (encoding != "base64") {
        Refuse("layer data is a string but its encoding is not base64");
    }
    return DecodeLayerText(data.toString().toStdString(), encoding, compression);
}

} // namespace

TiledMap ReadTmj(const std::string &bytes)
{
    const QJsonObject root = ParseJsonObject(bytes);
    TiledMap map;
    map.orientation = JsonString(root, "orientation");
    map.width = JsonWhole(root, "width", "map");
    map.height = JsonWhole(root, "height", "map");
    map.tileWidth = JsonWhole(root, "tilewidth", "map");
    map.tileHeight = JsonWhole(root, "tileheight", "map");
    map.infinite = root.value(QLatin1String("infinite")).toBool(false);
    RefuseOtherKeys(root,
                    {"compressionlevel", "height", "infinite", "layers", "nextlayerid",
                     "nextobjectid", "orientation", "renderorder", "tiledversion", "tileheight",
                     "tilesets", "tilewidth", "type", "version", "width", "properties", "class"},
                    "the map");
    RefuseJsonProperties(root, "the map");
    for (const QJsonValue &value : root.value(QLatin1String("tilesets")).toArray()) {
        const QJsonObject tileset = value.toObject();
        const bool image = CheckJsonTileset(tileset, true);
        // For an external tileset the sizes stay empty, because CheckJsonTileset has already
        // refused a reference that carries them.
        map.tilesets.push_back({JsonWhole(tileset, "firstgid", "tileset"),
                                JsonString(tileset, "source"),
                                JsonWhole(tileset, "tilewidth", "tileset"),
                                JsonWhole(tileset, "tileheight", "tileset"),
                                JsonWhole(tileset, "tilecount", "tileset"), image});
    }
    for (const QJsonValue &value : root.value(QLatin1String("layers")).toArray()) {
        // Every layer is counted, whatever its type, but only the first tile layer is read. A map
        // with two tile layers ends with layerCount 2 and the first one's data, so the surplus can
        // still be seen from the count.
        ++map.layerCount;
        const QJsonObject layer = value.toObject();
        if (JsonString(layer, "type") != "tilelayer" || map.layer) {
            continue;
        }
        // Must come before RefuseOtherKeys, whose list lacks "chunks" and would give the less
        // telling message about an unknown key.
        if (layer.contains(QLatin1String("chunks"))) {
            Refuse("layer data in chunks (an infinite map)");
        }
        TileLayer tiles;
        tiles.width = JsonWhole(layer, "width", "layer");
        tiles.height = JsonWhole(layer, "height", "layer");
        RefuseOtherKeys(layer,
                        {"data", "encoding", "compression", "height", "width", "id", "name",
                         "opacity", "type", "visible", "x", "y", "offsetx", "offsety", "parallaxx",
                         "parallaxy", "properties", "locked", "class"},
                        "the tile layer");
        ExpectJson(layer, "visible", true, "the tile layer is hidden");
        ExpectJson(layer, "opacity", 1, "the tile layer is drawn see-through");
        // Absent offsets count as 0, so each of the four keys is checked only when the file has
        // it.
        for (const char *key : {"x", "y", "offsetx", "offsety"}) {
            ExpectJson(layer, key, 0, "the tile layer is offset");
        }
        for (const char *key : {"parallaxx", "parallaxy"}) {
            ExpectJson(layer, key, 1, "the tile layer scrolls at its own speed");
        }
        for (const QJsonValue &property : layer.value(QLatin1String("properties")).toArray()) {
            const QJsonObject object = property.toObject();
            if (JsonString(object, "name") != RawProperty) {
                RefuseUnplaced("the tile layer has the custom property '" +
                               JsonString(object, "name") + "'");
            }
            // Without this test JsonString would turn a number or null into an empty string and
            // hide the real mistake.
            if (!object.value(QLatin1String("value")).isString()) {
                Refuse(std::string(RawProperty) + " is not a string");
            }
            // Kept as text, not parsed here. If the property appears twice, the later value wins.
            tiles.raw = JsonString(object, "value");
        }
        tiles.gids = ReadJsonData(layer);
        // Set only once all checks above have passed; from then on the test at the top of the loop
        // skips further tile layers.
        map.layer = tiles;
    }
    return map;
}

TilesetInfo ReadTsj(const std::string &bytes)
{
    const QJsonObject root = ParseJsonObject(bytes);
    // Passing false makes the whole root count as the tileset itself, never as a reference to
    // another file.
    const bool image = CheckJsonTileset(root, false);
    return {JsonWhole(root, "tilewidth", "tileset"), JsonWhole(root, "tileheight", "tileset"),
            JsonWhole(root, "tilecount", "tileset"), image};
}

} // namespace vtme::tiled
