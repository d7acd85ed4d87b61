// The bridge judged by Debian's tiled package, a program of its own: pictures
// that tmxrasterizer draws from the exported TMX and TMJ equal vtme-render's
// pixel for pixel at scales 1 to 3, maps that tiled --export-map writes again
// (TMX, TMJ, base64+zlib) import to the original bytes. Pinned to the 1.8.2 of
// Debian 12; Tiled's files are parsed, never compared as text.
#include "filekit.h"
#include "map/mapfile.h"
#include "missingneed.h"
#include "renderrun.h"
#include "tiled/tiledexport.h"
#include "tiledcorpus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zlib.h>

using namespace vtme;
using namespace vtme::test;

namespace {

const char *TiledVersion = "1.8.2";

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Pixels of a PNG as opaque RGB, or a null image when any pixel is not opaque
// (tmxrasterizer writes RGBA; a transparent pixel is a cell it left empty).
QImage OpaquePixels(const QString &path)
{
    QImage image;
    if (!image.load(path, "png")) {
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return {};
            }
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestRenderTiledPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mTiled;
    QString mRasterizer;
    QList<std::pair<QString, MapGrid>> mMaps;

    // Tiled's programs need a Qt platform; a home of their own keeps their
    // settings out of the user's.
    ToolRun tool(const QString &program, const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", mDir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", mDir.filePath("home"));
        process.setProcessEnvironment(env);
        process.start(program, args);
        ToolRun run;
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
            run.exitCode = process.exitCode();
        }
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
    QString path(const QString &name) const { return mDir.filePath(name); }

private slots:
    void initTestCase()
    {
        mTiled = QStandardPaths::findExecutable("tiled");
        mRasterizer = QStandardPaths::findExecutable("tmxrasterizer");
        if (mTiled.isEmpty() || mRasterizer.isEmpty()) {
            VTME_SKIP_MISSING("needs Debian's tiled package (tiled, tmxrasterizer): not installed");
        }
        QVERIFY(mDir.isValid());
        QVERIFY(QDir(mDir.path()).mkpath("home"));
        QVERIFY(QDir(mDir.path()).mkpath("maps"));
        QVERIFY(QDir(mDir.path()).mkpath("again"));
        const ToolRun version = tool(mTiled, {"--version"});
        QVERIFY2(version.out.trimmed().endsWith(TiledVersion),
                 "these tests are pinned to tiled 1.8.2 (Debian 12), found: " + version.out);

        mMaps = TiledCorpus(true);
        QStringList files;
        for (const auto &[name, map] : mMaps) {
            QVERIFY(WriteFile(path("maps/" + name + ".map"),
                              QByteArray::fromStdString(FormatMap(map))));
            files << path("maps/" + name + ".map");
        }
        for (const char *format : {"tmx", "tmj"}) {
            const RenderRun run =
                RunRender(QStringList{"--export", format, "--out-dir", path("out")} + files);
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.exitCode, 0);
        }
        for (int scale = 1; scale <= 3; ++scale) {
            const RenderRun run =
                RunRender(QStringList{"--scale", QString::number(scale), "--out-dir",
                                      path(QString("png%1").arg(scale))} +
                          files);
            QCOMPARE(run.exitCode, 0);
        }
    }

    void pixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        for (const auto &entry : mMaps) {
            for (const char *format : {"tmx", "tmj"}) {
                QTest::newRow(qPrintable(entry.first + " " + format)) << entry.first << format;
            }
        }
    }
    void pixels()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        for (int scale = 1; scale <= 3; ++scale) {
            const QString picture = path(QString("%1-%2-%3.png").arg(name, format).arg(scale));
            tool(mRasterizer, {"--no-smoothing", "--scale", QString::number(scale),
                               path("out/" + name + "." + format), picture});
            const QImage theirs = OpaquePixels(picture);
            const QImage ours = LoadPng(path(QString("png%1/%2.png").arg(scale).arg(name)));
            QCOMPARE(ours.size(), QSize(832 * scale, 608 * scale));
            QVERIFY2(theirs == ours, qPrintable(QString("scale %1").arg(scale)));
        }
    }

    // tiled --export-map writes each map again, into another folder (so it
    // rewrites the tileset's path), as TMX and as TMJ; both import to the
    // original bytes, the out-of-range values included.
    void roundTrip_data() { pixels_data(); }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        for (const char *target : {"tmx", "tmj"}) {
            const QString again = path("again/" + name + "-" + format + "." + target);
            const ToolRun exported =
                tool(mTiled, {"--export-map", path("out/" + name + "." + format), again});
            QCOMPARE(exported.exitCode, 0);
            const QString back = path("again/" + name + "-" + format + "-" + target + ".map");
            const RenderRun run = RunRender({"--import", again, back});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(ReadFile(back), ReadFile(path("maps/" + name + ".map")));
        }
    }

    // Tiled's other saves of an exported map import to the same bytes: the
    // map with its tileset embedded (TMX and TMJ), and the tileset saved by
    // Tiled again as TSX and as JSON in another folder, the map pointing at it.
    void tiledSavesTheTileset_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"embedded tmx", "embedded tmj", "tileset tsx", "tileset tsj"}) {
            QTest::newRow(kind) << kind;
        }
    }
    void tiledSavesTheTileset()
    {
        QFETCH(QString, kind);
        const auto &[name, map] = mMaps.back();
        const QString suffix = kind.right(3);
        const QString folder = "saved-" + kind.replace(' ', '-');
        QVERIFY(QDir(mDir.path()).mkpath(folder));
        QString file;
        if (kind.startsWith("embedded")) {
            file = path(folder + "/" + name + "." + suffix);
            QCOMPARE(tool(mTiled,
                          {"--export-map", "--embed-tilesets", path("out/" + name + ".tmx"), file})
                         .exitCode,
                     0);
            QVERIFY(!ReadFile(file).contains("vtme-tiles.tsx"));
        } else {
            const QString tileset = "vtme-tiles." + suffix;
            QCOMPARE(tool(mTiled, {"--export-tileset", path("out/vtme-tiles.tsx"),
                                   path(folder + "/" + tileset)})
                         .exitCode,
                     0);
            file = path(folder + "/" + name + ".tmx");
            QByteArray tmx = ReadFile(path("out/" + name + ".tmx"));
            tmx.replace("source=\"vtme-tiles.tsx\"", "source=\"" + tileset.toUtf8() + "\"");
            QVERIFY(WriteFile(file, tmx));
        }
        const QString back = path(folder + "/back.map");
        const RenderRun run = RunRender({"--import", file, back});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadFile(back), ReadFile(path("maps/" + name + ".map")));
    }

    // A map Tiled itself writes with base64+zlib layer data imports: Tiled
    // keeps a map's layer format, so a TMX in that format goes through it.
    void tiledWritesZlib()
    {
        const auto &[name, map] = mMaps.back();
        QByteArray gids;
        for (int i = 0; i < CellCount; ++i) {
            const int32_t v = map.GetCell(i % MapCols, i / MapCols);
            const uint32_t gid = 1 + uint32_t(HasTileImage(v) ? v : TileCount);
            for (int b = 0; b < 4; ++b) {
                gids.append(char(gid >> (8 * b)));
            }
        }
        QByteArray packed(int(compressBound(uLong(gids.size()))), '\0');
        uLongf size = uLongf(packed.size());
        QCOMPARE(compress(reinterpret_cast<Bytef *>(packed.data()), &size,
                          reinterpret_cast<const Bytef *>(gids.constData()), uLong(gids.size())),
                 Z_OK);
        packed.resize(qsizetype(size));
        QByteArray tmx = ReadFile(path("out/" + name + ".tmx"));
        const auto open = tmx.indexOf("<data encoding=\"csv\">");
        tmx.replace(open, tmx.indexOf("</data>") - open,
                    "<data encoding=\"base64\" compression=\"zlib\">" + packed.toBase64());
        QVERIFY(WriteFile(path("out/zlib.tmx"), tmx));
        QCOMPARE(
            tool(mTiled, {"--export-map", path("out/zlib.tmx"), path("again/zlib.tmx")}).exitCode,
            0);

        QXmlStreamReader xml(ReadFile(path("again/zlib.tmx")));
        QString encoding;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"data") {
                encoding = xml.attributes().value("encoding").toString() + "+" +
                           xml.attributes().value("compression").toString();
            }
        }
        QCOMPARE(encoding, QString("base64+zlib"));
        const RenderRun run =
            RunRender({"--import", path("again/zlib.tmx"), path("again/zlib.map")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadFile(path("again/zlib.map")), ReadFile(path("maps/" + name + ".map")));
    }
};

QTEST_GUILESS_MAIN(TestRenderTiledPeer)
#include "tst_tiledpeer.moc"
