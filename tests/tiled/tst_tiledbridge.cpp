// The Tiled bridge in process: export then import gives the map back for every
// map of the corpus in both formats, the layout that keeps git diffs small,
// the raw values only where some value has no tile, and every layer data
// encoding Tiled writes.
#include "io/editorerror.h"
#include "map/mapgrid.h"
#include "tiled/tiledexport.h"
#include "tiled/tiledformat.h"
#include "tiled/tiledimport.h"
#include "tiledcorpus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zlib.h>

using namespace vtme;
using namespace vtme::test;

namespace {

QByteArray GidBytes(const MapGrid &map)
{
    QByteArray bytes;
    for (int i = 0; i < CellCount; ++i) {
        const int32_t v = map.GetCell(i % MapCols, i / MapCols);
        const uint32_t gid = 1 + uint32_t(HasTileImage(v) ? v : TileCount);
        for (int b = 0; b < 4; ++b) {
            bytes.append(char(gid >> (8 * b)));
        }
    }
    return bytes;
}

// windowBits 15 gives a zlib stream, 31 a gzip one.
QByteArray DeflateBytes(const QByteArray &in, int windowBits)
{
    z_stream s = {};
    deflateInit2(&s, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole result, so the single deflate call with Z_FINISH can
    // complete without a loop.
    QByteArray out(int(deflateBound(&s, uLong(in.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    // The buffer was sized for the worst case; without the cut its unused zeros would end up in
    // the base64 text.
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Any name other than zlib or gzip, the empty one included, gives the gids as base64 without
// compression.
QByteArray Packed(const MapGrid &map, const QString &compression)
{
    const QByteArray raw = GidBytes(map);
    if (compression == "zlib") {
        return DeflateBytes(raw, 15).toBase64();
    }
    if (compression == "gzip") {
        return DeflateBytes(raw, 31).toBase64();
    }
    return raw.toBase64();
}

// Turns an EditorError into its message, so that a failed QCOMPARE prints the reason. Other
// exceptions pass through.
std::string ImportBytes(const std::string &path, const std::string &bytes, MapGrid &map)
{
    try {
        tiled::ImportTiledBytes(path, bytes, map);
        return "ok";
    } catch (const EditorError &error) {
        return error.message();
    }
}

} // namespace

// The cases export a map to text in memory, most of them rewrite part of that text, and then
// import it and compare the grid. Only the tileset is put on disk, once, before the first case.
class TestRenderTiled : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::string mMapPath; // a map name in a folder that holds our tileset

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        QFile tsx(mDir.filePath("vtme-tiles.tsx"));
        QVERIFY(tsx.open(QIODevice::WriteOnly));
        tsx.write(QByteArray::fromStdString(tiled::ExportTsx("vtme-tiles.png")));
        tsx.close();
        // No case writes m.tmx: the importer gets the bytes directly, and the path tells it which
        // folder the map belongs to.
        mMapPath = mDir.filePath("m.tmx").toStdString();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<MapGrid>("map");
        for (const auto &[name, map] : TiledCorpus(true)) {
            QTest::newRow(qPrintable(name + " tmx")) << "tmx" << map;
            QTest::newRow(qPrintable(name + " tmj")) << "tmj" << map;
        }
    }
    void roundTrip()
    {
        QFETCH(QString, format);
        QFETCH(MapGrid, map);
        const std::string bytes = format == "tmx" ? tiled::ExportTmx(map, "vtme-tiles.tsx")
                                                  : tiled::ExportTmj(map, "vtme-tiles.tsx");
        MapGrid back;
        // Starts from a grid of 7s, so that a cell the import forgets to set shows up as a
        // difference wherever the map holds another value.
        back.FillMap(7);
        QCOMPARE(ImportBytes(mMapPath, bytes, back), std::string("ok"));
        QVERIFY(back == map);

        bool needsRaw = false;
        for (int i = 0; i < CellCount; ++i) {
            needsRaw = needsRaw || !HasTileImage(map.GetCell(i % MapCols, i / MapCols));
        }
        // Checked both ways: vtme-raw has to be there when some value has no tile, and must be
        // absent when all have one.
        QCOMPARE(bytes.find("vtme-raw") != std::string::npos, needsRaw);
    }

    // TMX: one map row per CSV line; TMJ: valid JSON whose data array has one
    // map row per line. Both hold gid 1 + v, or 20 for a value without a tile.
    void layout_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("tmx") << "tmx";
        QTest::newRow("tmj") << "tmj";
    }
    void layout()
    {
        QFETCH(QString, format);
        // The last corpus map is used throughout the cases below; they need it to hold 0 at cell
        // 0,0 and at least one value without a tile.
        const MapGrid map = TiledCorpus(false).back().second;
        QString data;
        if (format == "tmx") {
            const std::string bytes = tiled::ExportTmx(map, "vtme-tiles.tsx");
            QXmlStreamReader xml(QByteArray::fromStdString(bytes));
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"data") {
                    QCOMPARE(xml.attributes().value("encoding"), u"csv");
                    data = xml.readElementText();
                }
            }
            // Malformed XML also ends the loop above, so the error has to be asked for separately.
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            data = data.trimmed();
        } else {
            const std::string bytes = tiled::ExportTmj(map, "vtme-tiles.tsx");
            QJsonParseError error;
            const QJsonDocument doc =
                QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            const QJsonArray gids = doc["layers"][0]["data"].toArray();
            QCOMPARE(gids.size(), CellCount);
            QCOMPARE(gids[0].toInt(), 1);
            // The array is cut out of the text because parsed JSON no longer shows line breaks. 10
            // is the length of the searched text, up to and including its line end.
            const auto open = bytes.find("\"data\": [\n") + 10;
            data =
                QString::fromStdString(bytes.substr(open, bytes.find(']', open) - open)).trimmed();
        }
        const QStringList rows = data.split('\n');
        QCOMPARE(rows.size(), MapRows);
        for (int r = 0; r < MapRows; ++r) {
            QStringList values = rows[r].trimmed().split(',');
            // A row ending in a comma splits into one empty field too many: "1,2," gives "1", "2"
            // and "". That field goes before the count is checked.
            if (values.back().isEmpty()) {
                values.removeLast();
            }
            QCOMPARE(values.size(), MapCols);
            for (int c = 0; c < MapCols; ++c) {
                const int32_t v = map.GetCell(c, r);
                QCOMPARE(values[c].toUInt(), 1u + uint32_t(HasTileImage(v) ? v : 19));
            }
        }
    }

    // Layer data in each encoding Tiled reads and writes, made here from the
    // gids, with the raw values for the stand-ins.
    void encodings_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("compression");
        // Two formats by three compressions make six rows; the empty compression stands for plain
        // base64.
        for (const char *format : {"tmx", "tmj"}) {
            for (const char *compression : {"", "zlib", "gzip"}) {
                QTest::newRow(qPrintable(QString("%1 base64 %2").arg(format, compression)))
                    << format << compression;
            }
        }
    }
    void encodings()
    {
        QFETCH(QString, format);
        QFETCH(QString, compression);
        const MapGrid map = TiledCorpus(false).back().second;
        std::string bytes = format == "tmx" ? tiled::ExportTmx(map, "vtme-tiles.tsx")
                                            : tiled::ExportTmj(map, "vtme-tiles.tsx");
        const std::string data = Packed(map, compression).toStdString();
        if (format == "tmx") {
            // The range replaced runs from the opening tag up to, but not including, the closing
            // one, so </data> stays in place.
            const auto open = bytes.find("<data encoding=\"csv\">");
            const auto close = bytes.find("</data>");
            std::string element = "<data encoding=\"base64\"";
            if (!compression.isEmpty()) {
                element += " compression=\"" + compression.toStdString() + "\"";
            }
            // The line breaks and blanks around the base64 text are part of the test: the importer
            // has to accept them.
            element += ">\n   " + data + "\n  ";
            bytes.replace(open, close - open, element);
        } else {
            QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object();
            QJsonArray layers = root["layers"].toArray();
            QJsonObject layer = layers[0].toObject();
            layer["data"] = QString::fromStdString(data);
            layer["encoding"] = "base64";
            if (!compression.isEmpty()) {
                layer["compression"] = compression;
            }
            // Qt's JSON getters return values, not references into the document, so the edited
            // layer must be stored back into the array and the array into the root, or the change
            // is lost.
            layers[0] = layer;
            root["layers"] = layers;
            bytes = QJsonDocument(root).toJson().toStdString();
        }
        MapGrid back;
        QCOMPARE(ImportBytes(mMapPath, bytes, back), std::string("ok"));
        QVERIFY(back == map);
    }

    // An embedded tileset serves as the TSX does; a stand-in painted in Tiled
    // takes the cell's value from vtme-raw, whatever the cell held before.
    void embeddedTilesetAndPaintedStandIn()
    {
        const MapGrid map = TiledCorpus(false).back().second;
        std::string bytes = tiled::ExportTmx(map, "vtme-tiles.tsx");
        const std::string source = "source=\"vtme-tiles.tsx\"/>";
        // The search text includes the "/>" of the self-closing tileset element, because the
        // replacement opens that element, puts an image inside and closes it with its own end tag.
        bytes.replace(bytes.find(source), source.size(),
                      "name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"20\" "
                      "columns=\"20\"><image source=\"vtme-tiles.png\" width=\"640\" "
                      "height=\"32\"/></tileset>");
        MapGrid back;
        // This folder does not exist, so the import can only succeed with the embedded tileset,
        // not with a TSX beside the map.
        QCOMPARE(ImportBytes("/nonexistent/m.tmx", bytes, back), std::string("ok"));
        QVERIFY(back == map);

        // Cell 0,0 holds 0 (gid 1): painted with the stand-in (gid 20) it
        // takes vtme-raw's value at 0,0, which is 0 again.
        QCOMPARE(map.GetCell(0, 0), 0);
        // The first line that starts with "1," is the first map row, which the check above makes
        // sure begins with gid 1.
        bytes.replace(bytes.find("\n1,"), 3, "\n20,");
        QCOMPARE(ImportBytes("/nonexistent/m.tmx", bytes, back), std::string("ok"));
        QVERIFY(back == map);
    }

    // Another firstgid shifts every gid: gid g is tile g - firstgid.
    void otherFirstGid()
    {
        const MapGrid map = TiledCorpus(false).back().second;
        std::string bytes = tiled::ExportTmx(map, "vtme-tiles.tsx");
        // Moving firstgid from 1 to 5 means adding 4 to every gid below; both 12-character texts
        // have the same length.
        bytes.replace(bytes.find("firstgid=\"1\""), 12, "firstgid=\"5\"");
        const auto open = bytes.find("<data encoding=\"csv\">") + 21;
        const auto close = bytes.find("</data>");
        std::string shifted;
        // Separators are copied as they are and each run between them is read as a number: "1,20"
        // becomes "5,24". This relies on a comma or line end following every number before
        // </data>.
        for (std::size_t i = open; i < close;) {
            const std::size_t end = bytes.find_first_of(",\n", i);
            if (end == i) {
                shifted += bytes[i++];
                continue;
            }
            shifted += std::to_string(std::stoul(bytes.substr(i, end - i)) + 4);
            i = end;
        }
        bytes.replace(open, close - open, shifted);
        MapGrid back;
        QCOMPARE(ImportBytes(mMapPath, bytes, back), std::string("ok"));
        QVERIFY(back == map);
    }

    // A zlib bomb inflates no further than one byte past the 494 gids.
    void compressedBomb()
    {
        // 64 MiB of zeros, against the 494 * 4 = 1976 bytes a real layer holds. Deflate shrinks
        // them by about 1000 to 1, so the base64 text is near 87 KiB and passes the size check
        // below.
        const QByteArray zeros(64 * 1024 * 1024, '\0');
        const std::string data = DeflateBytes(zeros, 15).toBase64().toStdString();
        QVERIFY(data.size() < 200 * 1024);
        std::string bytes = tiled::ExportTmx(MapGrid(), "vtme-tiles.tsx");
        const auto open = bytes.find("<data encoding=\"csv\">");
        bytes.replace(open, bytes.find("</data>") - open,
                      "<data encoding=\"base64\" compression=\"zlib\">" + data);
        MapGrid back;
        // The exact message shows that the import stopped because of the cell count, not because
        // of a broken stream or bad base64.
        QCOMPARE(ImportBytes(mMapPath, bytes, back),
                 std::string("layer data holds more than 494 cells, not 494"));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestRenderTiled)
#include "tst_tiledbridge.moc"
