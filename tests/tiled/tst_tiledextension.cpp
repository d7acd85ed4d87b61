// The editor's Tiled extension in Debian's tiled 1.8.2, headless: .map files
// converted by `tiled --export-map` from and to TMX, TMJ and CSV come back
// byte for byte and draw as vtme-render draws them; what Tiled cannot hold
// is refused on save with the importer's message and leaves the map as it
// was; the cache holds nothing afterwards.
#include "map/mapfile.h"
#include "missingneed.h"
#include "renderrun.h"
#include "tiledcorpus.h"
#include "tiledpeer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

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

// A TMX that Tiled wrote, changed into what a .map cannot hold.
QByteArray WiderMap(QByteArray tmx)
{
    tmx.replace("width=\"26\"", "width=\"27\"");
    const auto open = tmx.indexOf("<data encoding=\"csv\">") + 21;
    const auto close = tmx.indexOf("</data>");
    QByteArray csv = tmx.mid(open, close - open);
    csv.replace(",\n", ",2,\n");
    csv.replace(QByteArray("\n"), QByteArray());
    return tmx.replace(open, close - open, "\n" + csv.replace(",2,", ",2,\n") + ",2\n");
}

// A plain second tile layer, with the first one's cells.
QByteArray SecondLayer(QByteArray tmx)
{
    const auto open = tmx.indexOf("<data encoding=\"csv\">");
    const auto data = tmx.mid(open, tmx.indexOf("</data>") + 7 - open);
    const auto close = tmx.indexOf("</layer>") + 9;
    tmx.insert(close, " <layer id=\"2\" name=\"second\" width=\"26\" height=\"19\">\n  " + data +
                          "\n </layer>\n");
    return tmx.replace("nextlayerid=\"2\"", "nextlayerid=\"3\"");
}

QByteArray FlippedTile(const QByteArray &tmx)
{
    QList<uint32_t> gids = CsvGids(tmx);
    gids[0] |= 0x80000000u;
    return WithGids(tmx, gids);
}

QByteArray OtherTileset(const QByteArray &tmx)
{
    QList<uint32_t> gids = CsvGids(tmx);
    gids[0] = 21;
    QByteArray changed = WithGids(tmx, gids);
    const auto after = changed.indexOf("</tileset>") + 11;
    return changed.insert(after, " <tileset firstgid=\"21\" name=\"other\" tilewidth=\"32\" "
                                 "tileheight=\"32\" tilecount=\"1\" columns=\"1\">\n"
                                 "  <image source=\"other.png\" width=\"32\" height=\"32\"/>\n"
                                 " </tileset>\n");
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
        if (!TiledInstalled()) {
            VTME_SKIP_MISSING("needs Debian's tiled package (apt-get install tiled)");
        }
        QVERIFY(mInstall.isValid());
        const QString error = InstallInto(mInstall.filePath("usr"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const ToolRun version = TiledUser::run("tiled", {"--version"}, env);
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
        const RenderRun ours = RunRender({file, path("ours.png")});
        QCOMPARE(ours.exitCode, 0);
        for (const char *format : {"tmx", "tmj"}) {
            const ToolRun drawn =
                mUser->rasterize(path(QString("out.") + format), path("tiled.png"));
            QVERIFY2(drawn.exitCode == 0, drawn.err);
            const QImage theirs = LoadPng(path("tiled.png"));
            QCOMPARE(theirs.size(), QSize(832, 608));
            QVERIFY2(theirs == LoadPng(path("ours.png")), format);
        }

        // Tiled's CSV holds each cell's tile: the value, or the stand-in 19.
        const ToolRun csv = mUser->tiled({"--export-map", file, path("out.csv")});
        QVERIFY2(csv.exitCode == 0, csv.err);
        const QList<int> values = CsvValues(ReadBytes(path("out.csv")));
        QCOMPARE(values.size(), CellCount);
        for (int i = 0; i < CellCount; ++i) {
            const int32_t v = map.GetCell(i % MapCols, i / MapCols);
            QCOMPARE(values[i], HasTileImage(v) ? v : 19);
        }

        // Tiled's Lua export reads the map through the extension too.
        const ToolRun lua = mUser->tiled({"--export-map", file, path("out.lua")});
        QVERIFY2(lua.exitCode == 0, lua.err);
        const QByteArray luaText = ReadBytes(path("out.lua"));
        QVERIFY(luaText.contains("width = 26,") && luaText.contains("height = 19,"));
        bool allTiles = true;
        for (int i = 0; i < CellCount; ++i) {
            allTiles = allTiles && HasTileImage(map.GetCell(i % MapCols, i / MapCols));
        }
        QCOMPARE(luaText.contains("[\"vtme-raw\"]"), !allTiles);

        // The cache folder the extension made is its user's alone.
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(mUser->cacheFolder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));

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
        const ToolRun painted =
            mUser->tiled({"--export-map", "vtme", path("painted.tmx"), oddFile});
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

    // A save that fails exits non-zero, leaves the map as it was and shows
    // the importer's message (1.8.2's command line drops the writer's own, so
    // the extension puts it on the console). Tiled reads each changed TMX
    // and writes it again through the extension.
    void failedSave_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("another size") << 0 << QByteArray("layer data holds more than 494 cells");
        QTest::newRow("a second layer")
            << 1 << QByteArray("the map has 2 layers, not one tile layer");
        QTest::newRow("a flipped tile")
            << 2 << QByteArray("cell 0,0 holds a flipped or rotated tile (gid 2147483668)");
        QTest::newRow("a tile of another tileset")
            << 3 << QByteArray("the map has 2 tilesets, not one");
    }
    void failedSave()
    {
        QFETCH(int, change);
        QFETCH(QByteArray, message);
        const MapGrid map = Maps().value(3).second;
        const QString file = writeMap("island", map);
        QCOMPARE(mUser->tiled({"--export-map", file, path("island.tmx")}).exitCode, 0);
        QByteArray (*const changes[])(QByteArray) = {WiderMap, SecondLayer,
                                                     [](QByteArray t) { return FlippedTile(t); },
                                                     [](QByteArray t) { return OtherTileset(t); }};
        QVERIFY(WriteBytes(path("changed.tmx"), changes[change](ReadBytes(path("island.tmx")))));
        QImage other(32, 32, QImage::Format_RGB32);
        other.fill(Qt::red);
        QVERIFY(other.save(path("other.png")));
        // Tiled itself reads it as a map of that shape.
        const ToolRun asTmx =
            mUser->tiled({"--export-map", path("changed.tmx"), path("again.tmx")});
        QVERIFY2(asTmx.exitCode == 0, asTmx.err);

        const ToolRun run = mUser->tiled({"--export-map", "vtme", path("changed.tmx"), file});
        QVERIFY(run.finished);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(message), run.err);
        QCOMPARE(ReadBytes(file), QByteArray::fromStdString(FormatMap(map)));
    }

    // The map's folder cannot take the save: a full file system (a small
    // tmpfs in a mount namespace of its own), and a read-only folder where
    // the test does not run as root (root writes there anyway).
    void unwritableFolder_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("full file system") << true << QByteArray("full.map: I/O error 28.");
        if (::geteuid() != 0) {
            QTest::newRow("read-only folder") << false << QByteArray("File access denied.");
        }
    }
    void unwritableFolder()
    {
        QFETCH(bool, full);
        QFETCH(QByteArray, message);
        const MapGrid map = Maps().value(1).second;
        const QString file = writeMap("island", map);
        MapGrid changed = map;
        changed.SetCell(0, 0, 6);
        const QString changedFile = writeMap("changed", changed);
        QCOMPARE(mUser->tiled({"--export-map", changedFile, path("changed.tmx")}).exitCode, 0);
        const QString folder = path("target");
        QVERIFY(QDir().mkpath(folder));
        ToolRun run;
        if (full) {
            // The map is copied in, the rest filled; whether it changed is
            // judged inside, before the file system goes away with the namespace.
            const QString script = "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 90\n"
                                   "cp \"$2\" \"$1/full.map\" || exit 91\n"
                                   "dd if=/dev/zero of=\"$1/fill\" bs=1k 2>/dev/null\n"
                                   "tiled --export-map vtme \"$3\" \"$1/full.map\"\n"
                                   "status=$?\n"
                                   "cmp -s \"$2\" \"$1/full.map\" || exit 92\n"
                                   "exit $status\n";
            QStringList args = ::geteuid() == 0 ? QStringList{"-m"} : QStringList{"-r", "-m"};
            args << "sh"
                 << "-c" << script << "sh" << folder << file << path("changed.tmx");
            run = TiledUser::run("unshare", args, mUser->environment());
            if (run.exitCode == 90 || (run.exitCode == 1 && run.err.contains("unshare"))) {
                QSKIP("needs a mount namespace of its own (unshare -m), which this system refuses");
            }
            QVERIFY2(run.exitCode != 92, "the map on the full file system changed: " + run.err);
        } else {
            QVERIFY(QFile::copy(file, folder + "/island.map"));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            run =
                mUser->tiled({"--export-map", "vtme", path("changed.tmx"), folder + "/island.map"});
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(ReadBytes(folder + "/island.map"), ReadBytes(file));
        }
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode != 0 && run.exitCode < 90, run.err);
        QVERIFY2(run.err.contains(message), run.err);
    }

    // Two maps of one name in different folders, opened one after the other,
    // each come back with their own contents; their cache files are named
    // from a hash of the whole path, so a file in the way of one (here a
    // folder where its TMX would go) leaves the other alone.
    void sameNames()
    {
        MapGrid first;
        first.FillMap(4);
        MapGrid second;
        second.FillMap(9);
        QVERIFY(QDir().mkpath(path("a")) && QDir().mkpath(path("b")));
        QVERIFY(WriteBytes(path("a/island.map"), QByteArray::fromStdString(FormatMap(first))));
        QVERIFY(WriteBytes(path("b/island.map"), QByteArray::fromStdString(FormatMap(second))));
        for (const char *folder : {"a", "b"}) {
            const ToolRun run = mUser->tiled({"--export-map", path(folder + QString("/island.map")),
                                              path(folder + QString(".csv"))});
            QVERIFY2(run.exitCode == 0, run.err);
        }
        QCOMPARE(CsvValues(ReadBytes(path("a.csv"))), QList<int>(CellCount, 4));
        QCOMPARE(CsvValues(ReadBytes(path("b.csv"))), QList<int>(CellCount, 9));

        const QByteArray hash = QCryptographicHash::hash(
            QFileInfo(path("a/island.map")).canonicalFilePath().toUtf8(), QCryptographicHash::Md5);
        const QString inTheWay = mUser->cacheFolder() + "/" + hash.toHex() + "-island.tmx";
        QVERIFY(QDir().mkpath(inTheWay));
        const ToolRun blocked =
            mUser->tiled({"--export-map", path("a/island.map"), path("a2.csv")});
        const ToolRun other = mUser->tiled({"--export-map", path("b/island.map"), path("b2.csv")});
        QDir().rmdir(inTheWay); // the failed open may have removed it already
        QVERIFY(blocked.exitCode != 0);
        QVERIFY2(blocked.err.contains(hash.toHex() + "-island.tmx"), blocked.err);
        QVERIFY2(other.exitCode == 0, other.err);
        QCOMPARE(CsvValues(ReadBytes(path("b2.csv"))), QList<int>(CellCount, 9));
    }

    // A save whose TMX the cache cannot take (a folder in the way of its
    // name) fails with the message of Tiled's writer, and the map stays.
    void cacheInTheWay()
    {
        MapGrid map;
        map.FillMap(6);
        const QString file = writeMap("island", map);
        QCOMPARE(mUser->tiled({"--export-map", file, path("island.tmx")}).exitCode, 0);
        const QByteArray hash = QCryptographicHash::hash(
            (QFileInfo(mMaps).canonicalFilePath() + "/island.map").toUtf8(),
            QCryptographicHash::Md5);
        const QString inTheWay = mUser->cacheFolder() + "/" + hash.toHex() + "-island.tmx";
        QVERIFY(QDir().mkpath(inTheWay + "/occupied"));
        const ToolRun run = mUser->tiled({"--export-map", "vtme", path("island.tmx"), file});
        QVERIFY(QDir(inTheWay).removeRecursively());
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(hash.toHex() + "-island.tmx: Could not open file for writing."),
                 run.err);
        QCOMPARE(ReadBytes(file), QByteArray::fromStdString(FormatMap(map)));
    }

    // vtme-render is the one on the PATH, or where VTME_RENDER points; with
    // neither, opening says so.
    void findsRenderer()
    {
        MapGrid map;
        map.FillMap(5);
        const QString file = writeMap("island", map);
        QProcessEnvironment env = mUser->environment();
        env.insert("PATH", QFileInfo(QStandardPaths::findExecutable("tiled")).path());
        const ToolRun missing = TiledUser::run("tiled", {"--export-map", file, path("x.csv")}, env);
        QVERIFY(missing.exitCode != 0);
        QVERIFY2(missing.err.contains("Cannot run vtme-render: install the Vantrel Map Editor or "
                                      "set VTME_RENDER"),
                 missing.err);
        env.insert("VTME_RENDER", VTME_RENDER);
        const ToolRun found = TiledUser::run("tiled", {"--export-map", file, path("x.csv")}, env);
        QVERIFY2(found.exitCode == 0, found.err);
        QCOMPARE(CsvValues(ReadBytes(path("x.csv"))), QList<int>(CellCount, 5));
    }

    // The source tree's folder linked instead of the installed one: no
    // tileset beside the script, and opening says what to link.
    void sourceFolderLinked()
    {
        const QString link = mUser->extensionsFolder() + "/vantrel";
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(VTME_SOURCE_DIR "/packaging/tiled", link));
        MapGrid map;
        map.FillMap(1);
        const ToolRun run =
            mUser->tiled({"--export-map", writeMap("island", map), path("island.tmx")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains("/packaging/tiled/vtme-tiles.tsx: link the extension's "
                                  "installed folder, share/vantrel-map-editor/tiled"),
                 run.err);
        QVERIFY(!QFile::exists(path("island.tmx")));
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
