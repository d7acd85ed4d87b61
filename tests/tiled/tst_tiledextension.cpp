// The editor's Tiled extension in Debian's tiled 1.8.2, headless: .map files
// converted by `tiled --export-map` from and to TMX, TMJ and CSV come back
// byte for byte and draw as vtme-render draws them; what Tiled cannot hold
// is refused on save with the importer's message and leaves the map as it
// was; the cache holds nothing afterwards.
#include "mapfile.h"
#include "renderrun.h"
#include "tiledcorpus.h"
#include "tiledpeer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace vtme;
using namespace vtme::test;

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The maps of the round trips: every tile, a random one, and the values that
// have no tile (255, -1, 19, the extremes of a 32-bit int and more).
QList<std::pair<QString, MapGrid>> Maps()
{
    QList<std::pair<QString, MapGrid>> maps;
    for (const auto &entry : TiledCorpus(false)) {
        if (entry.first == "every-0" || entry.first == "random-1" ||
            entry.first == "out-of-range") {
            maps.append(entry);
        }
    }
    MapGrid extremes;
    extremes.FillMap(3);
    const int32_t values[] = {255, -1, 19, INT_MAX, INT_MIN};
    for (int k = 0; k < 5; ++k) {
        extremes.SetCell(k * 5, k * 3, values[k]);
    }
    maps.append({QStringLiteral("extremes"), extremes});
    return maps;
}

// A TMX's CSV layer data as gids, and the same TMX with other gids.
QList<uint32_t> CsvGids(const QByteArray &tmx)
{
    const auto open = tmx.indexOf("<data encoding=\"csv\">");
    const auto close = tmx.indexOf("</data>");
    QList<uint32_t> gids;
    for (const QByteArray &field : tmx.mid(open + 21, close - open - 21).split(',')) {
        gids.append(field.trimmed().toUInt());
    }
    return gids;
}

QByteArray WithGids(QByteArray tmx, const QList<uint32_t> &gids)
{
    const auto open = tmx.indexOf("<data encoding=\"csv\">") + 21;
    const auto close = tmx.indexOf("</data>");
    QByteArray csv = "\n";
    for (int i = 0; i < gids.size(); ++i) {
        csv += QByteArray::number(gids[i]) + (i + 1 < gids.size() ? "," : "\n");
    }
    return tmx.replace(open, close - open, csv);
}

// Tiled's CSV export: each cell's tile id (gid - 1).
QList<int> CsvValues(const QByteArray &csv)
{
    QList<int> values;
    for (const QByteArray &field : csv.trimmed().replace('\n', ',').split(',')) {
        values.append(field.toInt());
    }
    return values;
}

} // namespace

class TestTiledExtension : public QObject
{
    Q_OBJECT

    QTemporaryDir mInstall;
    QTemporaryDir mDir;
    std::unique_ptr<TiledUser> mUser;
    QString mMaps; // a folder whose name has a blank: arguments are passed as a list

    QString path(const QString &name) const { return mDir.filePath(name); }
    QString writeMap(const QString &name, const MapGrid &map) const
    {
        const QString file = mMaps + "/" + name + ".map";
        return WriteBytes(file, QByteArray::fromStdString(FormatMap(map))) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        const QString missing = TiledMissing();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
        QVERIFY(mInstall.isValid());
        const QString error = InstallInto(mInstall.filePath("usr"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const ToolRun version = TiledUser::Run("tiled", {"--version"}, env);
        QVERIFY2(version.out.trimmed() == QByteArray("Tiled ") + TiledVersion,
                 "pinned to Debian 12's tiled 1.8.2, found: " + version.out);
    }

    // Each case has a home, configuration and cache of its own.
    void init()
    {
        mDir.~QTemporaryDir();
        new (&mDir) QTemporaryDir;
        QVERIFY(mDir.isValid());
        mUser = std::make_unique<TiledUser>(mDir.path(), mInstall.filePath("usr"));
        QVERIFY(mUser->setUp());
        mMaps = path("my maps");
        QVERIFY(QDir().mkpath(mMaps));
    }
    void cleanup()
    {
        if (mUser) {
            QCOMPARE(mUser->cacheEntries(), QString());
        }
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MapGrid>("map");
        for (const auto &[name, map] : Maps()) {
            QTest::newRow(qPrintable(name)) << name << map;
        }
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(MapGrid, map);
        const QString file = writeMap(name, map);
        const QByteArray bytes = ReadBytes(file);

        for (const char *format : {"tmx", "tmj"}) {
            const QString out = path(QString("out.") + format);
            const ToolRun exported = mUser->tiled({"--export-map", file, out});
            QVERIFY2(exported.exitCode == 0, exported.err);
            const QString back = path(QString("back-") + format + ".map");
            const ToolRun imported = mUser->tiled({"--export-map", "vtme", out, back});
            QVERIFY2(imported.exitCode == 0, imported.err);
            QCOMPARE(ReadBytes(back), bytes);
        }

        // What Tiled wrote draws as vtme-render draws the map, its stand-in
        // tile included: the tileset it points at is the installed one.
        const ToolRun drawn = mUser->rasterize(path("out.tmx"), path("tiled.png"));
        QVERIFY2(drawn.exitCode == 0, drawn.err);
        const RenderRun ours = RunRender({file, path("ours.png")});
        QCOMPARE(ours.exitCode, 0);
        const QImage theirs = LoadPng(path("tiled.png"));
        QCOMPARE(theirs.size(), QSize(832, 608));
        QVERIFY(theirs == LoadPng(path("ours.png")));

        // Tiled's CSV holds each cell's tile: the value, or the stand-in 19.
        const ToolRun csv = mUser->tiled({"--export-map", file, path("out.csv")});
        QVERIFY2(csv.exitCode == 0, csv.err);
        const QList<int> values = CsvValues(ReadBytes(path("out.csv")));
        QCOMPARE(values.size(), CellCount);
        for (int i = 0; i < CellCount; ++i) {
            const int32_t v = map.GetCell(i % MapCols, i / MapCols);
            QCOMPARE(values[i], HasTileImage(v) ? v : 19);
        }

        // .map to .map through Tiled.
        const ToolRun copied =
            mUser->tiled({"--export-map", "vtme", file, path("copy with blank.map")});
        QVERIFY2(copied.exitCode == 0, copied.err);
        QCOMPARE(ReadBytes(path("copy with blank.map")), bytes);
    }

    // A cell painted over the stand-in takes the painted tile; the stand-in
    // painted where the map had no raw values is refused with the importer's
    // message, and the map stays as it was.
    void standIn()
    {
        MapGrid odd;
        odd.FillMap(2);
        odd.SetCell(4, 1, 300);
        odd.SetCell(5, 1, -7);
        const QString oddFile = writeMap("odd", odd);
        QCOMPARE(mUser->tiled({"--export-map", oddFile, path("odd.tmx")}).exitCode, 0);
        QList<uint32_t> gids = CsvGids(ReadBytes(path("odd.tmx")));
        QCOMPARE(gids.value(1 * MapCols + 4), 20u);
        gids[1 * MapCols + 4] = 1 + 7;
        QVERIFY(WriteBytes(path("painted.tmx"), WithGids(ReadBytes(path("odd.tmx")), gids)));
        const ToolRun painted = mUser->tiled({"--export-map", "vtme", path("painted.tmx"), oddFile});
        QVERIFY2(painted.exitCode == 0, painted.err);
        MapGrid expected = odd;
        expected.SetCell(4, 1, 7);
        QCOMPARE(ReadBytes(oddFile), QByteArray::fromStdString(FormatMap(expected)));

        MapGrid plain;
        plain.FillMap(1);
        const QString plainFile = writeMap("plain", plain);
        QCOMPARE(mUser->tiled({"--export-map", plainFile, path("plain.tmx")}).exitCode, 0);
        gids = CsvGids(ReadBytes(path("plain.tmx")));
        gids[3] = 20;
        QVERIFY(WriteBytes(path("stand-in.tmx"), WithGids(ReadBytes(path("plain.tmx")), gids)));
        const ToolRun refused =
            mUser->tiled({"--export-map", "vtme", path("stand-in.tmx"), plainFile});
        QVERIFY(refused.exitCode != 0);
        QVERIFY2(refused.err.contains("cell 3,0 holds the stand-in tile, but the layer has no "
                                      "vtme-raw to say which value it stands for"),
                 refused.err);
        QCOMPARE(ReadBytes(plainFile), QByteArray::fromStdString(FormatMap(plain)));
    }

    // A map the editor rejects does not open, with vtme-render's own message.
    void rejectedMap()
    {
        QVERIFY(WriteBytes(mMaps + "/bad.map", " 1  \r\nabc\r\n"));
        const ToolRun run = mUser->tiled({"--export-map", mMaps + "/bad.map", path("bad.tmx")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains("vtme-render: bad.map:2: 'abc' is not a valid integer value."),
                 run.err);
        QVERIFY(!QFile::exists(path("bad.tmx")));
    }
};

QTEST_GUILESS_MAIN(TestTiledExtension)
#include "tst_tiledextension.moc"
