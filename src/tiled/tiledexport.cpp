/*
 * Writes a map grid as TMX or TMJ text, and the tileset both refer to as TSX. The two map exports
 * share the helpers below: GidRows gives the visible cells, and RawValues is added when NeedsRaw
 * finds a value without a tile. Cells are walked row by row in each helper, so the nth gid and the
 * nth raw value belong to the same cell. The XML goes through a stream writer, whose calls must
 * follow document order; the JSON is built as objects and its text is patched afterwards.
 */
#include "tiled/tiledexport.h"

#include "map/mapgrid.h"
#include "tiled/tiledformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QXmlStreamWriter>

namespace vtme::tiled {

namespace {

// One cell without a tile is enough, since its gid alone no longer tells the value.
bool NeedsRaw(const MapGrid &map)
{
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            if (!HasTileImage(map.GetCell(c, r))) {
                return true;
            }
        }
    }
    return false;
}

// Gids start at FirstGid, so value 0 becomes 1 and 18 becomes 19. A value without a tile, say -5,
// becomes StandInId + 1 = 20, and several such values share that gid.
uint32_t GidOf(int32_t value)
{
    return FirstGid + uint32_t(HasTileImage(value) ? value : StandInId);
}

// Every value in file order, separated by commas.
std::string RawValues(const MapGrid &map)
{
    std::string text;
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            if (!text.empty()) {
                text += ',';
            }
            text += std::to_string(map.GetCell(c, r));
        }
    }
    return text;
}

// One map row per line, each line but the last ending in a comma (as Tiled
// writes CSV), indent before every row.
std::string GidRows(const MapGrid &map, const std::string &indent)
{
    std::string text;
    for (int32_t r = 0; r < MapRows; ++r) {
        text += indent;
        for (int32_t c = 0; c < MapCols; ++c) {
            text += std::to_string(GidOf(map.GetCell(c, r)));
            // False just for the last column of the last row, so a comma also joins the end of one
            // row to the start of the next.
            if (c + 1 < MapCols || r + 1 < MapRows) {
                text += ',';
            }
        }
        text += '\n';
    }
    return text;
}

// The length is passed along because a string_view need not end in a null byte.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Number(int value)
{
    return QString::number(value);
}

} // namespace

// Attributes belong to the element opened last, so each group must be written before any child or
// text. writeEmptyElement closes itself and takes no writeEndElement; the calls at the end match
// data, layer and map.
std::string ExportTmx(const MapGrid &map, const std::string &tsxSource)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement("map");
    xml.writeAttribute("version", "1.8");
    xml.writeAttribute("orientation", "orthogonal");
    xml.writeAttribute("renderorder", "right-down");
    xml.writeAttribute("width", Number(MapCols));
    xml.writeAttribute("height", Number(MapRows));
    xml.writeAttribute("tilewidth", Number(TileSize));
    xml.writeAttribute("tileheight", Number(TileSize));
    xml.writeAttribute("infinite", "0");
    // The single layer below has id 1, so 2 is the next free one.
    xml.writeAttribute("nextlayerid", "2");
    xml.writeAttribute("nextobjectid", "1");
    xml.writeEmptyElement("tileset");
    xml.writeAttribute("firstgid", QString::number(FirstGid));
    xml.writeAttribute("source", QString::fromStdString(tsxSource));
    xml.writeStartElement("layer");
    xml.writeAttribute("id", "1");
    xml.writeAttribute("name", Q(TilesetName));
    xml.writeAttribute("width", Number(MapCols));
    xml.writeAttribute("height", Number(MapRows));
    if (NeedsRaw(map)) {
        xml.writeStartElement("properties");
        xml.writeEmptyElement("property");
        xml.writeAttribute("name", Q(RawProperty));
        xml.writeAttribute("value", QString::fromStdString(RawValues(map)));
        xml.writeEndElement();
    }
    xml.writeStartElement("data");
    xml.writeAttribute("encoding", "csv");
    // The leading line break puts the first row on a line of its own, and GidRows ends the last
    // row with another, so the closing tag starts a fresh line.
    xml.writeCharacters(QString::fromStdString('\n' + GidRows(map, "")));
    xml.writeEndElement(); // data
    xml.writeEndElement(); // layer
    xml.writeEndElement(); // map
    xml.writeEndDocument();
    return bytes.toStdString();
}

std::string ExportTmj(const MapGrid &map, const std::string &tsxSource)
{
    // QJsonDocument lays out everything but the data, which it would write one
    // value a line; a marker string takes the data's place and is then
    // replaced by the rows. No other value can hold the marker's quotes.
    static constexpr std::string_view Marker = "\"@vtme-data@\"";
    QJsonObject layer{
        {"data", QStringLiteral("@vtme-data@")},
        {"height", MapRows},
        {"id", 1},
        {"name", Q(TilesetName)},
        {"opacity", 1},
        {"type", "tilelayer"},
        {"visible", true},
        {"width", MapCols},
        {"x", 0},
        {"y", 0},
    };
    // The object keeps its keys sorted, so adding this one late does not affect where it is
    // written.
    if (NeedsRaw(map)) {
        layer.insert("properties",
                     QJsonArray{QJsonObject{{"name", Q(RawProperty)},
                                            {"type", "string"},
                                            {"value", QString::fromStdString(RawValues(map))}}});
    }
    const QJsonObject root{
        {"compressionlevel", -1},
        {"height", MapRows},
        {"infinite", false},
        {"layers", QJsonArray{layer}},
        {"nextlayerid", 2},
        {"nextobjectid", 1},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"tileheight", TileSize},
        {"tilesets", QJsonArray{QJsonObject{{"firstgid", int(FirstGid)},
                                            {"source", QString::fromStdString(tsxSource)}}}},
        {"tilewidth", TileSize},
        {"type", "map"},
        {"version", "1.8"},
        {"width", MapCols},
    };
    std::string text = QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
    const std::size_t at = text.find(Marker);
    // Measures the indentation of the line holding the marker. Qt indents by 4 spaces a level, and
    // "data" sits three levels deep (root, layers, layer), so indent is 12 spaces, the rows get 16
    // and the closing bracket lines up with the key.
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::string indent(text.find_first_not_of(' ', lineStart) - lineStart, ' ');
    // Just the quoted marker is replaced, so the comma Qt wrote after it stays and the JSON
    // remains well formed.
    text.replace(at, Marker.size(), "[\n" + GidRows(map, indent + "    ") + indent + "]");
    return text;
}

std::string ExportTsx(const std::string &pngSource)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement("tileset");
    xml.writeAttribute("version", "1.8");
    xml.writeAttribute("name", Q(TilesetName));
    xml.writeAttribute("tilewidth", Number(TileSize));
    xml.writeAttribute("tileheight", Number(TileSize));
    xml.writeAttribute("tilecount", Number(TilesetCount));
    // As many columns as tiles means a single row, so the picture is 20 * 32 = 640 pixels wide and
    // one tile high.
    xml.writeAttribute("columns", Number(TilesetCount));
    xml.writeEmptyElement("image");
    xml.writeAttribute("source", QString::fromStdString(pngSource));
    xml.writeAttribute("width", Number(TilesetCount * TileSize));
    xml.writeAttribute("height", Number(TileSize));
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}

} // namespace vtme::tiled
