#include "tiledimport.h"

#include "boundedfile.h"
#include "editorerror.h"
#include "fileerrors.h"
#include "gidcodec.h"
#include "mapgrid.h"
#include "tiledformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vtme::tiled {

namespace {

[[noreturn]] void Refuse(const std::string &message)
{
    throw EditorError(message);
}

// Something a well-formed file holds that a map of ours has no place for:
// refused rather than dropped, since the import would lose it unseen.
struct Unplaced : EditorError
{
    using EditorError::EditorError;
};

[[noreturn]] void RefuseUnplaced(const std::string &message)
{
    throw Unplaced(message);
}

// Elements and keys that Tiled writes for its own editing and that change
// nothing the map shows: accepted and dropped.
bool DroppedOnPurpose(const std::string &name)
{
    return name == "editorsettings";
}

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

std::optional<int64_t> ParseWhole(std::string_view text)
{
    int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string Text(QStringView text)
{
    return text.toString().toStdString();
}

std::string Shown(std::optional<int64_t> value)
{
    return value ? std::to_string(*value) : std::string("?");
}

bool StartsWithAfterSpace(const std::string &bytes, char ch)
{
    std::size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t')) {
        ++i;
    }
    return i < bytes.size() && bytes[i] == ch;
}

// ---- XML ----------------------------------------------------------------

// A reader that refuses any document type declaration: internal entities are
// the only way XML text can expand, and without a DTD there are none.
class XmlReader
{
public:
    explicit XmlReader(const std::string &bytes)
        : mXml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())))
    {
        mXml.setEntityExpansionLimit(64);
    }

    // The next start element among the children of the current element, or
    // false at its end.
    bool nextChild()
    {
        while (true) {
            const auto token = mXml.readNext();
            check();
            if (token == QXmlStreamReader::StartElement) {
                return true;
            }
            if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::EndDocument) {
                return false;
            }
        }
    }
    void skip()
    {
        while (nextChild()) {
            skip();
        }
    }
    std::string name() const { return Text(mXml.name()); }
    std::optional<std::string> attribute(const char *name) const
    {
        const auto attributes = mXml.attributes();
        if (!attributes.hasAttribute(QLatin1String(name))) {
            return std::nullopt;
        }
        return Text(attributes.value(QLatin1String(name)));
    }
    std::optional<int64_t> number(const char *name, const std::string &owner) const
    {
        const auto text = attribute(name);
        if (!text) {
            return std::nullopt;
        }
        const auto value = ParseWhole(*text);
        if (!value) {
            Refuse(owner + " " + name + " '" + *text + "' is not a whole number");
        }
        return value;
    }
    // An attribute that changes how a layer or tileset is drawn: absent or
    // the value that changes nothing.
    void expect(const char *name, std::string_view neutral, const std::string &what) const
    {
        const auto text = attribute(name);
        if (text && *text != neutral) {
            RefuseUnplaced(what + " (" + name + "=\"" + *text + "\")");
        }
    }
    // The text of the current element, which holds no elements.
    std::string text()
    {
        std::string text;
        while (true) {
            const auto token = mXml.readNext();
            check();
            if (token == QXmlStreamReader::Characters) {
                text += Text(mXml.text());
            } else if (token == QXmlStreamReader::StartElement) {
                Refuse("<" + name() + "> inside text where none belongs");
            } else if (token == QXmlStreamReader::EndElement) {
                return text;
            }
        }
    }
    void check()
    {
        if (mXml.tokenType() == QXmlStreamReader::DTD) {
            Refuse("XML with a document type declaration is not read");
        }
        if (mXml.hasError()) {
            Refuse("malformed XML at line " + std::to_string(mXml.lineNumber()) + ": " +
                   mXml.errorString().toStdString());
        }
    }
    // Moves to the root element.
    std::string root()
    {
        while (true) {
            const auto token = mXml.readNext();
            check();
            if (token == QXmlStreamReader::StartElement) {
                return name();
            }
            if (token == QXmlStreamReader::EndDocument) {
                Refuse("malformed XML: no root element");
            }
        }
    }
    void finish()
    {
        while (!mXml.atEnd()) {
            mXml.readNext();
            check();
        }
    }

private:
    QXmlStreamReader mXml;
};

std::vector<uint32_t> ReadXmlData(XmlReader &xml)
{
    const std::string encoding = xml.attribute("encoding").value_or("");
    const std::string compression = xml.attribute("compression").value_or("");
    if (encoding.empty()) {
        // The oldest layout: one <tile gid="..."/> per cell.
        if (!compression.empty()) {
            Refuse("layer data compressed without an encoding");
        }
        std::vector<uint32_t> gids;
        while (xml.nextChild()) {
            if (xml.name() == "chunk") {
                Refuse("layer data in chunks (an infinite map)");
            }
            if (xml.name() == "tile") {
                if (gids.size() == CellCount) {
                    Refuse("layer data holds more than " + std::to_string(CellCount) + " cells");
                }
                const auto gid = xml.number("gid", "tile");
                if (gid && (*gid < 0 || *gid > int64_t(UINT32_MAX))) {
                    Refuse("layer data holds " + std::to_string(*gid) + ", which is no gid");
                }
                gids.push_back(uint32_t(gid.value_or(0)));
            }
            xml.skip();
        }
        if (gids.size() != CellCount) {
            Refuse("layer data holds " + std::to_string(gids.size()) + " cells, not " +
                   std::to_string(CellCount));
        }
        return gids;
    }
    const std::string text = xml.text();
    if (encoding == "csv") {
        if (!compression.empty()) {
            Refuse("CSV layer data cannot be compressed");
        }
        return DecodeCsvGids(text, CellCount);
    }
    if (encoding != "base64") {
        Refuse("layer data encoding '" + encoding + "' is not csv or base64");
    }
    if (compression.empty()) {
        return DecodeBase64Gids(text, Compression::None, CellCount);
    }
    if (compression == "zlib") {
        return DecodeBase64Gids(text, Compression::Zlib, CellCount);
    }
    if (compression == "gzip") {
        return DecodeBase64Gids(text, Compression::Gzip, CellCount);
    }
    Refuse("layer data compression '" + compression + "' is not read (zlib or gzip)");
}

std::optional<std::string> ReadXmlRaw(XmlReader &xml)
{
    std::optional<std::string> raw;
    while (xml.nextChild()) {
        if (xml.name() == "property" && xml.attribute("name") == RawProperty) {
            raw = xml.attribute("value");
            // A value with line ends is written as the element's text.
            const std::string text = xml.text();
            if (!raw) {
                raw = text;
            }
            continue;
        }
        if (xml.name() == "property") {
            RefuseUnplaced("the tile layer has the custom property '" +
                           xml.attribute("name").value_or("") + "'");
        }
        RefuseUnplaced("the tile layer's properties hold <" + xml.name() + ">");
    }
    return raw;
}

// <properties> of the map or a tileset (owner), which must hold none.
void RefuseXmlProperties(XmlReader &xml, const std::string &owner)
{
    while (xml.nextChild()) {
        RefuseUnplaced(owner + " has the custom property '" + xml.attribute("name").value_or("") +
                       "'");
    }
}

// The children of a <tileset>, in a map or a TSX: its one image, nothing
// that gives tiles properties or pictures of their own. Returns whether it
// has the image.
bool ReadXmlTilesetChildren(XmlReader &xml)
{
    bool image = false;
    while (xml.nextChild()) {
        const std::string name = xml.name();
        if (name == "image" && !image) {
            image = true;
            xml.skip();
        } else if (name == "properties") {
            RefuseXmlProperties(xml, "the tileset");
        } else if (name == "tile") {
            const std::string id = xml.attribute("id").value_or("?");
            while (xml.nextChild()) {
                if (xml.name() == "properties") {
                    RefuseXmlProperties(xml, "tile " + id + " of the tileset");
                }
                RefuseUnplaced("tile " + id + " of the tileset has a <" + xml.name() + ">");
            }
            RefuseUnplaced("tile " + id + " of the tileset has attributes of its own");
        } else if (DroppedOnPurpose(name)) {
            xml.skip();
        } else {
            RefuseUnplaced("the tileset holds <" + name +
                           ">, which a map of ours has no place for");
        }
    }
    return image;
}

void ExpectPlainXmlTileset(const XmlReader &xml)
{
    xml.expect("spacing", "0", "the tileset's tiles are spaced apart");
    xml.expect("margin", "0", "the tileset's picture has a margin");
}

TiledMap ReadTmx(const std::string &bytes)
{
    XmlReader xml(bytes);
    const std::string root = xml.root();
    if (root != "map") {
        Refuse("the root element is <" + root + ">, not <map>");
    }
    TiledMap map;
    map.orientation = xml.attribute("orientation").value_or("");
    map.width = xml.number("width", "map");
    map.height = xml.number("height", "map");
    map.tileWidth = xml.number("tilewidth", "map");
    map.tileHeight = xml.number("tileheight", "map");
    map.infinite = xml.number("infinite", "map").value_or(0) != 0;
    while (xml.nextChild()) {
        const std::string name = xml.name();
        if (name == "tileset") {
            TilesetRef ref;
            ref.firstGid = xml.number("firstgid", "tileset");
            ref.source = xml.attribute("source").value_or("");
            ref.tileWidth = xml.number("tilewidth", "tileset");
            ref.tileHeight = xml.number("tileheight", "tileset");
            ref.tileCount = xml.number("tilecount", "tileset");
            ExpectPlainXmlTileset(xml);
            ref.image = ReadXmlTilesetChildren(xml);
            map.tilesets.push_back(ref);
        } else if (name == "layer") {
            ++map.layerCount;
            TileLayer layer;
            layer.width = xml.number("width", "layer");
            layer.height = xml.number("height", "layer");
            xml.expect("visible", "1", "the tile layer is hidden");
            xml.expect("opacity", "1", "the tile layer is drawn see-through");
            xml.expect("tintcolor", "", "the tile layer is tinted");
            for (const char *offset : {"offsetx", "offsety"}) {
                xml.expect(offset, "0", "the tile layer is offset");
            }
            for (const char *factor : {"parallaxx", "parallaxy"}) {
                xml.expect(factor, "1", "the tile layer scrolls at its own speed");
            }
            bool haveData = false;
            while (xml.nextChild()) {
                if (xml.name() == "properties") {
                    layer.raw = ReadXmlRaw(xml);
                } else if (xml.name() == "data" && !haveData && !map.layer) {
                    layer.gids = ReadXmlData(xml);
                    haveData = true;
                } else if (map.layer) {
                    xml.skip(); // a second tile layer: refused as such below
                } else {
                    RefuseUnplaced("the tile layer holds <" + xml.name() +
                                   ">, which a map of ours has no place for");
                }
            }
            if (!map.layer) {
                if (!haveData) {
                    Refuse("the tile layer has no data");
                }
                map.layer = layer;
            }
        } else if (name == "objectgroup" || name == "imagelayer" || name == "group") {
            ++map.layerCount;
            xml.skip();
        } else if (name == "properties") {
            RefuseXmlProperties(xml, "the map");
        } else if (DroppedOnPurpose(name)) {
            xml.skip();
        } else {
            RefuseUnplaced("the map holds <" + name + ">, which a map of ours has no place for");
        }
    }
    xml.finish();
    return map;
}

TilesetInfo ReadTsx(const std::string &bytes)
{
    XmlReader xml(bytes);
    const std::string root = xml.root();
    if (root != "tileset") {
        Refuse("its root element is <" + root + ">, not <tileset>");
    }
    TilesetInfo info{xml.number("tilewidth", "tileset"), xml.number("tileheight", "tileset"),
                     xml.number("tilecount", "tileset")};
    ExpectPlainXmlTileset(xml);
    info.image = ReadXmlTilesetChildren(xml);
    xml.finish();
    return info;
}

// ---- JSON ---------------------------------------------------------------

QJsonObject ParseJsonObject(const std::string &bytes)
{
    QJsonParseError error;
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

std::optional<int64_t> JsonWhole(const QJsonObject &object, const char *key,
                                 const std::string &owner)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return std::nullopt;
    }
    const double d = value.toDouble(std::nan(""));
    if (!value.isDouble() || d != std::floor(d) || std::fabs(d) > 9e15) {
        Refuse(owner + " " + key + " is not a whole number");
    }
    return int64_t(d);
}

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
        const std::string shown =
            QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
        RefuseUnplaced(what + " (\"" + key + "\": " + shown.substr(1, shown.size() - 2) + ")");
    }
}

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

std::vector<uint32_t> ReadJsonData(const QJsonObject &layer)
{
    const QJsonValue data = layer.value(QLatin1String("data"));
    const std::string encoding = JsonString(layer, "encoding");
    const std::string compression = JsonString(layer, "compression");
    if (data.isArray()) {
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
    if (encoding != "base64") {
        Refuse("layer data is a string but its encoding is not base64");
    }
    const std::string text = data.toString().toStdString();
    if (compression.empty()) {
        return DecodeBase64Gids(text, Compression::None, CellCount);
    }
    if (compression == "zlib") {
        return DecodeBase64Gids(text, Compression::Zlib, CellCount);
    }
    if (compression == "gzip") {
        return DecodeBase64Gids(text, Compression::Gzip, CellCount);
    }
    Refuse("layer data compression '" + compression + "' is not read (zlib or gzip)");
}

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
        map.tilesets.push_back({JsonWhole(tileset, "firstgid", "tileset"),
                                JsonString(tileset, "source"),
                                JsonWhole(tileset, "tilewidth", "tileset"),
                                JsonWhole(tileset, "tileheight", "tileset"),
                                JsonWhole(tileset, "tilecount", "tileset"), image});
    }
    for (const QJsonValue &value : root.value(QLatin1String("layers")).toArray()) {
        ++map.layerCount;
        const QJsonObject layer = value.toObject();
        if (JsonString(layer, "type") != "tilelayer" || map.layer) {
            continue;
        }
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
            if (!object.value(QLatin1String("value")).isString()) {
                Refuse(std::string(RawProperty) + " is not a string");
            }
            tiles.raw = JsonString(object, "value");
        }
        tiles.gids = ReadJsonData(layer);
        map.layer = tiles;
    }
    return map;
}

TilesetInfo ReadTsj(const std::string &bytes)
{
    const QJsonObject root = ParseJsonObject(bytes);
    const bool image = CheckJsonTileset(root, false);
    return {JsonWhole(root, "tilewidth", "tileset"), JsonWhole(root, "tileheight", "tileset"),
            JsonWhole(root, "tilecount", "tileset"), image};
}

// ---- the rules back -----------------------------------------------------

std::string FolderPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TilesetPathOf(const std::string &mapPath, const std::string &source)
{
    return source.starts_with('/') ? source : FolderPart(mapPath) + source;
}

TilesetInfo ReadExternalTileset(const std::string &mapPath, const std::string &source)
{
    const std::string path = TilesetPathOf(mapPath, source);
    try {
        const std::string bytes = ReadBoundedFile(path, MaxFileBytes);
        if (StartsWithAfterSpace(bytes, '<')) {
            return ReadTsx(bytes);
        }
        if (StartsWithAfterSpace(bytes, '{')) {
            return ReadTsj(bytes);
        }
        Refuse("it is not a TSX or JSON tileset");
    } catch (const Unplaced &refusal) {
        RefuseUnplaced("tileset '" + source + "': " + refusal.message());
    } catch (const EditorError &error) {
        Refuse("tileset '" + source + "' cannot be read: " + error.message());
    }
}

std::vector<int32_t> ParseRaw(const std::string &text)
{
    const auto wrong = [](const std::string &why) {
        Refuse(std::string(RawProperty) + " is not " + std::to_string(CellCount) +
               " integers in the 32-bit range: " + why);
    };
    std::vector<int32_t> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view item(text.data() + start, comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n')) {
            item.remove_suffix(1);
        }
        int32_t value = 0;
        const char *end = item.data() + item.size();
        const auto result = std::from_chars(item.data(), end, value);
        if (item.empty() || result.ec != std::errc() || result.ptr != end) {
            wrong("item " + std::to_string(values.size() + 1) + " is '" +
                  std::string(item.substr(0, 24)) + "'");
        }
        if (values.size() == CellCount) {
            wrong("it holds more");
        }
        values.push_back(value);
        if (comma == text.size()) {
            break;
        }
        start = comma + 1;
    }
    if (values.size() != CellCount) {
        wrong("it holds " + std::to_string(values.size()));
    }
    return values;
}

std::string CellName(std::size_t index)
{
    return "cell " + std::to_string(index % MapCols) + "," + std::to_string(index / MapCols);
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
    if (!ref.firstGid || *ref.firstGid < 1 || *ref.firstGid > int64_t(UINT32_MAX)) {
        Refuse("the tileset's firstgid is " + Shown(ref.firstGid) + ", not a gid");
    }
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
        if (gid & FlipFlags) {
            Refuse(CellName(i) + " holds a flipped or rotated tile (gid " + std::to_string(gid) +
                   ")");
        }
        if (gid == 0) {
            Refuse(CellName(i) + " is empty");
        }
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
        grid.SetCell(int32_t(i % MapCols), int32_t(i / MapCols), value);
    }
    return grid;
}

} // namespace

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
        const std::string &source = parsed.tilesets.front().source;
        *tilesetPath = source.empty() ? std::string() : TilesetPathOf(path, source);
    }
}

void ImportTiledFile(const std::string &path, MapGrid &map, std::string *tilesetPath)
{
    ImportTiledBytes(path, ReadBoundedFile(path, MaxFileBytes), map, tilesetPath);
}

} // namespace vtme::tiled
