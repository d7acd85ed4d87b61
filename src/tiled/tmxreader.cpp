/*
 * Turns the XML of a TMX map or a TSX tileset into plain structures, refusing on the way what
 * those have no place for. ReadTmx and ReadTsx walk the document forward once: a single XmlReader
 * holds the read position and the helpers share it by reference. Attributes belong to the start
 * tag the reader stands on, so they are taken before any child is visited. A helper that reads an
 * element's content must stop at that element's end tag, or the caller's nextChild loop loses its
 * place. Sizes and counts are stored as found, possibly absent.
 */
#include "tiled/tmxreader.h"

#include "map/mapgrid.h"
#include "tiled/layerdata.h"
#include "tiled/tiledformat.h"

#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace vtme::tiled {

namespace {

std::string Text(QStringView text)
{
    return text.toString().toStdString();
}

// A reader that refuses any document type declaration: internal entities are
// the only way XML text can expand, and without a DTD there are none.
class XmlReader
{
public:
    // The bytes are wrapped without a copy, so the string must outlive the reader.
    explicit XmlReader(const std::string &bytes)
        : mXml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())))
    {
        // A second bound behind the refusal in check(): Qt caps what a single entity may expand
        // to.
        mXml.setEntityExpansionLimit(64);
    }

    // The next start element among the children of the current element, or
    // false at its end.
    bool nextChild()
    {
        // The child returned last must have been read to its end tag first. Otherwise the next end
        // tag met is the child's, and the caller's loop stops as if the parent had ended.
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
    // Reads the rest of the current element by recursing into each child, and stops on its own end
    // tag, which is where nextChild expects to go on from.
    void skip()
    {
        while (nextChild()) {
            skip();
        }
    }
    std::string name() const { return Text(mXml.name()); }
    // Keeps an absent attribute (nullopt) apart from one that is present but empty.
    std::optional<std::string> attribute(const char *name) const
    {
        const auto attributes = mXml.attributes();
        if (!attributes.hasAttribute(QLatin1String(name))) {
            return std::nullopt;
        }
        return Text(attributes.value(QLatin1String(name)));
    }
    // An absent attribute gives nullopt and is left for the caller to judge; one that is present
    // but does not parse is refused here, with owner naming the element in the message.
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
        // The comparison is by text, not by number: for a neutral "1", a value written "1.0" does
        // not match.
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
                // One text can arrive in several pieces, for example "12<!-- x -->34" around a
                // comment, so the pieces are joined: here to "1234".
                text += Text(mXml.text());
            } else if (token == QXmlStreamReader::StartElement) {
                Refuse("<" + name() + "> inside text where none belongs");
            } else if (token == QXmlStreamReader::EndElement) {
                return text;
            }
        }
    }
    // Has to follow every readNext. After an error Qt keeps returning an invalid token, which none
    // of the loops here test for, so this is what ends them. It also meets a DTD before the root
    // element, ahead of any place that could use an entity.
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
    // The child loops stop at the root's end tag. Reading on to the end of the document makes
    // malformed content after the root count as an error too.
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

// Gives exactly CellCount gids in document order when the cells are elements; encoded text goes to
// DecodeLayerText. The reader must stand on the data element's start tag.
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
                // Checked before the push, so an overlong list is refused at the first extra cell
                // and the vector never grows past CellCount.
                if (gids.size() == CellCount) {
                    Refuse("layer data holds more than " + std::to_string(CellCount) + " cells");
                }
                const auto gid = xml.number("gid", "tile");
                // The range is tested while the number is still 64 bits wide: 4294967296 cast to
                // uint32_t would quietly become 0.
                if (gid && (*gid < 0 || *gid > int64_t(UINT32_MAX))) {
                    Refuse("layer data holds " + std::to_string(*gid) + ", which is no gid");
                }
                // A tile without a gid still takes up its cell, as 0, so the cells after it keep
                // their positions.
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
    // Chunks inside encoded data are refused by text(), which allows no elements.
    return DecodeLayerText(xml.text(), encoding, compression);
}

// Gives the value of the one property a tile layer may carry, or nullopt if it is not there. If it
// occurs twice, the later one wins.
std::optional<std::string> ReadXmlRaw(XmlReader &xml)
{
    std::optional<std::string> raw;
    while (xml.nextChild()) {
        if (xml.name() == "property" && xml.attribute("name") == RawProperty) {
            // The attribute has to be read before text(), which moves the reader off the start
            // tag. text() is called even when the attribute exists, because it also brings the
            // reader to the property's end.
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
        // Only the first image is taken here; another one falls through to the branches below.
        if (name == "image" && !image) {
            image = true;
            xml.skip();
        } else if (name == "properties") {
            RefuseXmlProperties(xml, "the tileset");
        } else if (name == "tile") {
            // No tile element is accepted, not even an empty one. The steps below only pick the
            // most telling message: a named property first, then the child element, then the
            // tile's own attributes.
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

// Call this while the reader is still on the tileset's start tag, before its children are read.
void ExpectPlainXmlTileset(const XmlReader &xml)
{
    xml.expect("spacing", "0", "the tileset's tiles are spaced apart");
    xml.expect("margin", "0", "the tileset's picture has a margin");
}

} // namespace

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
    // An absent attribute counts as 0, a finite map; any other number than 0 counts as infinite.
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
            // Comes last because it moves the reader past the start tag that the lines above read
            // from.
            ref.image = ReadXmlTilesetChildren(xml);
            map.tilesets.push_back(ref);
        } else if (name == "layer") {
            // Counts layers of every kind, here and in the branch for object groups, image layers
            // and groups, while map.layer keeps only the first tile layer. A group adds one,
            // whatever it contains.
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
                // Can be judged only after all children are read, since properties may come before
                // the data.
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
    // The braces fill the members in order, and all three attributes are read before the children
    // are visited; image follows once they have been.
    TilesetInfo info{xml.number("tilewidth", "tileset"), xml.number("tileheight", "tileset"),
                     xml.number("tilecount", "tileset")};
    ExpectPlainXmlTileset(xml);
    info.image = ReadXmlTilesetChildren(xml);
    xml.finish();
    return info;
}

} // namespace vtme::tiled
