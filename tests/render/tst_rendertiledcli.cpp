// vtme-render --export and --import as commands: every refusal of a file that
// is not a map of ours (its message naming the file, exit 1, no map written),
// hostile files within a small memory budget, the usage errors that write
// nothing, and the files under --out-dir (planted links replaced, the tileset
// left alone when it is already right).
#include "childrun.h"
#include "filekit.h"
#include "io/replacefile.h"
#include "map/mapfile.h"
#include "map/messageform.h"
#include "renderrun.h"
#include "syscallfaults.h"
#include "tiled/tiledexport.h"
#include "tiledcorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs vtme-render as a child process on files laid out in a fresh temporary folder, then checks
// its stderr, its exit code and what stands in the folder afterwards. The inputs start from good
// maps and a good tileset built in process by the tiled exporters, and a row of a test table
// usually damages one spot of them by text replacement. Qt Test calls a slot whose name ends in
// _data first, to fill the table, and then runs the slot of the same name once per row. The tests
// share just the constant inputs, so they can run alone or in any order. One test goes past the
// command and calls ReplaceInFolder directly, in a child process where fsync fails.
extern char **environ;

using namespace vtme;
using namespace vtme::test;

namespace {

// Uses lstat, so for a symbolic link this is the inode of the link itself and not of its target. A
// path that cannot be read gives 0. outDir compares these numbers to tell a file left alone or
// rewritten in place (same inode) from one that a new file has replaced.
ino_t InodeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

// Changes the first match only, so from must be long enough to pick the right spot. If from is not
// there, the result is a marker text and not the unchanged input: a row whose pattern no longer
// fits the exporter's output then fails with that marker's error, where it could otherwise run on
// an undamaged file unnoticed.
QByteArray Replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    const auto at = text.indexOf(from);
    return at < 0 ? QByteArray("<no '" + from + "' to replace>")
                  : text.replace(at, from.size(), to);
}

// These constants are built at program start in the order they are written. OddTmx is made from
// OddMap, so OddMap has to stay above it.
const MapGrid OddMap = TiledCorpus(false).back().second; // holds values without a tile
// Exported from a default MapGrid, whose rows start with gid 1. With firstgid 1 that is tile 0,
// which is why the patterns below can look for a row that begins "1,1,".
const QByteArray Tmx = QByteArray::fromStdString(tiled::ExportTmx(MapGrid(), "vtme-tiles.tsx"));
const QByteArray OddTmx = QByteArray::fromStdString(tiled::ExportTmx(OddMap, "vtme-tiles.tsx"));
const QByteArray Tmj = QByteArray::fromStdString(tiled::ExportTmj(MapGrid(), "vtme-tiles.tsx"));
const QByteArray Tsx = QByteArray::fromStdString(tiled::ExportTsx("vtme-tiles.png"));

// Puts raw in place of the list held by the vtme-raw property, leaving the rest of OddTmx as
// exported. It takes the first value attribute in the text to be that property's; the 7 is the
// length of value=" and so open is the first character of the list, which runs up to the next
// quote.
QByteArray WithRaw(const QByteArray &raw)
{
    const auto open = OddTmx.indexOf("value=\"") + 7;
    QByteArray text = OddTmx;
    return text.replace(open, OddTmx.indexOf('"', open) - open, raw);
}

// Gives count - 1 ones and then last, joined by commas, so count must be at least 1. RawList(493)
// is 492 ones and a 0; RawList(494, "") ends in a comma, which makes item 494 an empty one.
QByteArray RawList(int count, const QByteArray &last = "0")
{
    QList<QByteArray> items(count - 1, "1");
    items << last;
    return items.join(',');
}

// Peak resident memory of vtme-render with args, in KiB, or -1.
long PeakKib(const QStringList &args)
{
    // The program's own path comes first, since argv[0] is by custom the program and posix_spawn
    // below is given the same pointer as the file to run.
    std::vector<std::string> strings{VTME_RENDER};
    for (const QString &arg : args) {
        strings.push_back(arg.toStdString());
    }
    std::vector<char *> argv;
    // The pointers are taken in a second loop, once strings has its final size. Taken while it
    // still grew, they could dangle, because a vector that reallocates moves its strings, and a
    // short string keeps its characters inside the object.
    for (std::string &s : strings) {
        argv.push_back(s.data());
    }
    // The argument list of a new program ends at a null pointer, not at a count.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The refusal's message is thrown away here; the caller has already checked it in a run of its
    // own.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, not through errno, and it does not
    // search PATH. The file actions can be destroyed right after it, whether or not the child
    // started.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage = {};
    // wait4 gives the usage of this one child, where getrusage for children would give the largest
    // of all those waited for so far. A figure counts only if the child exited with status 1, the
    // refusal the caller expects; a crash, a signal or a successful import gives -1.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
        return -1;
    }
    return usage.ru_maxrss;
}

} // namespace

// Each test that touches files makes its own QTemporaryDir, which deletes the folder and its
// contents when the slot returns, also when a failed check returns early.
class TestRenderTiledCli : public QObject
{
    Q_OBJECT

private slots:
    // Each file that is no map of ours: exit 1, one line naming the file and
    // what is wrong, and no map file appears.
    void refusals_data()
    {
        // The name chooses the suffix the map is saved under, and message is the text after the
        // file's name, without the closing period that refusals() adds by rule.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("tsx"); // written as vtme-tiles.tsx unless empty
        QTest::addColumn<QByteArray>("message");

        // The start of the first row of cells. The leading newline ties the match to the start of
        // a line, so "\n0,1," empties cell 0,0 and "\n1,1,1," would add a cell before the others.
        const QByteArray gid1 = "\n1,1,";
        QTest::newRow("isometric") << "m.tmx" << Replaced(Tmx, "orthogonal", "isometric") << Tsx
                                   << QByteArray("the map is 'isometric', not orthogonal");
        // The first width="26" in the text is the map's own; the layer's stays at 26. The message
        // therefore comes from the size of the map element.
        QTest::newRow("27 columns") << "m.tmx" << Replaced(Tmx, "width=\"26\"", "width=\"27\"")
                                    << Tsx << QByteArray("the map is 27 x 19 cells, not 26 x 19");
        QTest::newRow("16 pixel tiles")
            << "m.tmx" << Replaced(Tmx, "tilewidth=\"32\"", "tilewidth=\"16\"") << Tsx
            << QByteArray("the map's tiles are 16 x 32 pixels, not 32 x 32");
        QTest::newRow("infinite") << "m.tmx" << Replaced(Tmx, "infinite=\"0\"", "infinite=\"1\"")
                                  << Tsx << QByteArray("the map is infinite");
        QTest::newRow("two tile layers")
            << "m.tmx" << Replaced(Tmx, "</map>", "<layer width=\"26\" height=\"19\"/></map>")
            << Tsx << QByteArray("the map has 2 layers, not one tile layer");
        QTest::newRow("an object layer too")
            << "m.tmx" << Replaced(Tmx, "</map>", "<objectgroup id=\"2\"/></map>") << Tsx
            << QByteArray("the map has 2 layers, not one tile layer");
        QTest::newRow("two tilesets")
            << "m.tmx"
            << Replaced(Tmx, "<layer", "<tileset firstgid=\"21\" source=\"vtme-tiles.tsx\"/><layer")
            << Tsx << QByteArray("the map has 2 tilesets, not one");
        QTest::newRow("tileset of 21 tiles")
            << "m.tmx" << Tmx << Replaced(Tsx, "tilecount=\"20\"", "tilecount=\"21\"")
            << QByteArray("the tileset is not ours: it has 21 tiles of 32 x 32, not 20 of 32 x 32");
        QTest::newRow("tileset of 16 pixel tiles")
            << "m.tmx" << Tmx << Replaced(Tsx, "tileheight=\"32\"", "tileheight=\"16\"")
            << QByteArray("the tileset is not ours: it has 20 tiles of 32 x 16, not 20 of 32 x 32");
        // With no source attribute the tileset is embedded in the map, so no tileset file is
        // needed and the tsx column is empty. There is no picture in it either, but the tile count
        // is what gets reported.
        QTest::newRow("embedded tileset of 19 tiles")
            << "m.tmx"
            << Replaced(Tmx, "source=\"vtme-tiles.tsx\"",
                        "tilewidth=\"32\" tileheight=\"32\" tilecount=\"19\"")
            << QByteArray()
            << QByteArray("the tileset is not ours: it has 19 tiles of 32 x 32, not 20 of 32 x 32");
        // 2147483649 is 2^31 + 1: gid 1 with the top bit set, which Tiled uses for a horizontal
        // flip. The message gives the number as it stands in the file, flag included.
        QTest::newRow("flipped tile")
            << "m.tmx" << Replaced(Tmx, gid1, "\n2147483649,1,") << Tsx
            << QByteArray("cell 0,0 holds a flipped or rotated tile (gid 2147483649)");
        // 268435457 is 2^28 + 1, gid 1 with the lowest of Tiled's four flag bits. Together with
        // the row above, this tries both ends of the flag range.
        QTest::newRow("rotated tile")
            << "m.tmx" << Replaced(Tmx, gid1, "\n1,268435457,") << Tsx
            << QByteArray("cell 1,0 holds a flipped or rotated tile (gid 268435457)");
        QTest::newRow("empty cell")
            << "m.tmx" << Replaced(Tmx, gid1, "\n0,1,") << Tsx << QByteArray("cell 0,0 is empty");
        QTest::newRow("firstgid 0") << "m.tmx" << Replaced(Tmx, "firstgid=\"1\"", "firstgid=\"0\"")
                                    << Tsx << QByteArray("the tileset's firstgid is 0, not a gid");
        // With firstgid 2 the tileset's gids start at 2, so the untouched gid 1 in cell 0,0 falls
        // just below them.
        QTest::newRow("gid below firstgid")
            << "m.tmx" << Replaced(Tmx, "firstgid=\"1\"", "firstgid=\"2\"") << Tsx
            << QByteArray("cell 0,0 holds gid 1, which is no tile of the tileset");
        // With firstgid 1 and 20 tiles the gids run from 1 to 20, so 21 is the first one past the
        // end.
        QTest::newRow("gid past the tileset")
            << "m.tmx" << Replaced(Tmx, gid1, "\n21,1,") << Tsx
            << QByteArray("cell 0,0 holds gid 21, which is no tile of the tileset");
        // A map is 26 x 19 = 494 cells. Taking "1," out of the first row leaves 493.
        QTest::newRow("493 cells") << "m.tmx" << Replaced(Tmx, gid1, "\n1,") << Tsx
                                   << QByteArray("layer data holds 493 cells, not 494");
        QTest::newRow("text in the data") << "m.tmx" << Replaced(Tmx, gid1, "\n1,x1,") << Tsx
                                          << QByteArray("layer data holds 'x1', which is no gid");
        QTest::newRow("zstd")
            << "m.tmx"
            << Replaced(Tmx, "encoding=\"csv\"", "encoding=\"base64\" compression=\"zstd\"") << Tsx
            << QByteArray("layer data compression 'zstd' is not read (zlib or gzip)");
        QTest::newRow("compressed CSV")
            << "m.tmx" << Replaced(Tmx, "encoding=\"csv\"", "encoding=\"csv\" compression=\"zlib\"")
            << Tsx << QByteArray("CSV layer data cannot be compressed");
        QTest::newRow("unknown encoding")
            << "m.tmx" << Replaced(Tmx, "encoding=\"csv\"", "encoding=\"hex\"") << Tsx
            << QByteArray("layer data encoding 'hex' is not csv or base64");
        QTest::newRow("stand-in without vtme-raw")
            << "m.tmx"
            << OddTmx.left(OddTmx.indexOf("<properties>")) +
                   OddTmx.mid(OddTmx.indexOf("</properties>") + 13)
            << Tsx
            << QByteArray("cell 3,0 holds the stand-in tile, but the layer has no vtme-raw to say "
                          "which value it stands for");
        QTest::newRow("vtme-raw of 493")
            << "m.tmx" << WithRaw(RawList(493)) << Tsx
            << QByteArray("vtme-raw is not 494 integers in the 32-bit range: it holds 493");
        // One item too many is reported as "more" without a count, whereas a list that is too
        // short is reported with the number it holds.
        QTest::newRow("vtme-raw of 495")
            << "m.tmx" << WithRaw(RawList(495)) << Tsx
            << QByteArray("vtme-raw is not 494 integers in the 32-bit range: it holds more");
        // 2147483648 is one more than the largest signed 32-bit integer. It stands in the last
        // place, so the 493 items before it have to be accepted first and the message has to count
        // from 1.
        QTest::newRow("vtme-raw past 32 bits")
            << "m.tmx" << WithRaw(RawList(494, "2147483648")) << Tsx
            << QByteArray("vtme-raw is not 494 integers in the 32-bit range: item 494 is "
                          "'2147483648'");
        QTest::newRow("vtme-raw with an empty item")
            << "m.tmx" << WithRaw(RawList(494, "")) << Tsx
            << QByteArray("vtme-raw is not 494 integers in the 32-bit range: item 494 is ''");
        // The empty tsx column means that vtme-tiles.tsx is not written, so the source named in
        // the map leads nowhere.
        QTest::newRow("no tileset file")
            << "m.tmx" << Tmx << QByteArray()
            << QByteArray("tileset 'vtme-tiles.tsx' cannot be read: File not found");
        QTest::newRow("tileset is not XML")
            << "m.tmx" << Tmx << QByteArray("<tileset")
            << QByteArray("tileset 'vtme-tiles.tsx' cannot be read: malformed XML at line 1: "
                          "Premature end of document");
        QTest::newRow("malformed XML")
            << "m.tmx" << Tmx.left(300) << Tsx
            << QByteArray("malformed XML at line 4: Premature end of document");
        // The entity is declared but not used, so it is the declaration that is refused, before
        // any question of expansion.
        QTest::newRow("entity declarations")
            << "m.tmx"
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE map [<!ENTITY a \"x\">]>\n<map/>")
            << Tsx << QByteArray("XML with a document type declaration is not read");
        QTest::newRow("neither XML nor JSON")
            << "m.tmx" << QByteArray(" 0  \r\n") << Tsx << QByteArray("not a TMX or TMJ map");
        // The 40 bytes kept end in the middle of a string, so the fault is placed at byte 41, one
        // past the end. The suffix is .json here, unlike the .tmj of the other JSON rows.
        QTest::newRow("malformed JSON")
            << "m.json" << Tmj.left(40) << Tsx
            << QByteArray("malformed JSON at byte 41: unterminated string");
        QTest::newRow("TMJ staggered") << "m.tmj" << Replaced(Tmj, "orthogonal", "staggered") << Tsx
                                       << QByteArray("the map is 'staggered', not orthogonal");
        // The pattern includes the "infinite" key that follows, because the layer has a height of
        // its own; only the map's is followed by that key.
        QTest::newRow("TMJ 18 rows") << "m.tmj"
                                     << Replaced(Tmj, "\"height\": 19,\n    \"infinite\"",
                                                 "\"height\": 18,\n    \"infinite\"")
                                     << Tsx << QByteArray("the map is 26 x 18 cells, not 26 x 19");
        // The opening bracket, newline and indent pick out the first item of the cell array. This
        // depends on the exact indentation ExportTmj writes.
        QTest::newRow("TMJ negative gid")
            << "m.tmj" << Replaced(Tmj, "[\n                1,", "[\n                -1,") << Tsx
            << QByteArray("layer data holds [-1], which is no gid");
        QTest::newRow("TMJ 495 cells")
            << "m.tmj" << Replaced(Tmj, "[\n                1,", "[\n                1,1,") << Tsx
            << QByteArray("layer data holds 495 cells, not 494");
        // Embedded, as in the TMX row above, and also without a picture. The wrong tile size is
        // named and not the missing picture; the row further down with the right sizes gets the
        // message about the picture.
        QTest::newRow("TMJ tileset not ours")
            << "m.tmj"
            << Replaced(Tmj, "\"source\": \"vtme-tiles.tsx\"",
                        "\"tilecount\": 20, \"tilewidth\": 32, \"tileheight\": 64")
            << QByteArray()
            << QByteArray("the tileset is not ours: it has 20 tiles of 32 x 64, not 20 of 32 x 32");
        // Well-formed, but holding what a map of ours has no place for: refused
        // rather than dropped unseen.
        const QByteArray mapOpen = "nextobjectid=\"1\">\n";
        // The ">" right after the height is what makes this the layer's opening tag: the map's tag
        // has more attributes after its height. Text put behind it lands inside the layer, as text
        // put behind mapOpen lands directly inside the map.
        const QByteArray layerOpen = "height=\"19\">\n";
        // The whole image line of the tileset. Most rows add something after it; the row without a
        // picture removes it.
        const QByteArray image =
            " <image source=\"vtme-tiles.png\" width=\"640\" height=\"32\"/>\n";
        QTest::newRow("map property")
            << "m.tmx"
            << Replaced(Tmx, mapOpen,
                        mapOpen + "<properties><property name=\"author\" value=\"x\"/>"
                                  "</properties>\n")
            << Tsx << QByteArray("the map has the custom property 'author'");
        // Starts from OddTmx because only a map with values that have no tile carries vtme-raw.
        // The new property is put in front of it, so finding the allowed property does not excuse
        // another in the same block.
        QTest::newRow("layer property beside vtme-raw")
            << "m.tmx"
            << Replaced(OddTmx, "<property name=\"vtme-raw\"",
                        "<property name=\"speed\" value=\"2\"/><property name=\"vtme-raw\"")
            << Tsx << QByteArray("the tile layer has the custom property 'speed'");
        QTest::newRow("tileset property")
            << "m.tmx" << Tmx
            << Replaced(Tsx, image,
                        image + "<properties><property name=\"k\" value=\"v\"/></properties>\n")
            << QByteArray("tileset 'vtme-tiles.tsx': the tileset has the custom property 'k'");
        QTest::newRow("tile property")
            << "m.tmx" << Tmx
            << Replaced(Tsx, image,
                        image + "<tile id=\"3\"><properties><property name=\"solid\" "
                                "type=\"bool\" value=\"true\"/></properties></tile>\n")
            << QByteArray("tileset 'vtme-tiles.tsx': tile 3 of the tileset has the custom property "
                          "'solid'");
        QTest::newRow("tile animation")
            << "m.tmx" << Tmx
            << Replaced(Tsx, image,
                        image + "<tile id=\"4\"><animation><frame tileid=\"5\" duration=\"9\"/>"
                                "</animation></tile>\n")
            << QByteArray("tileset 'vtme-tiles.tsx': tile 4 of the tileset has a <animation>");
        QTest::newRow("tileset without a picture")
            << "m.tmx" << Tmx << Replaced(Tsx, image, "")
            << QByteArray("tileset 'vtme-tiles.tsx' has no picture");
        QTest::newRow("tileset offset")
            << "m.tmx" << Tmx << Replaced(Tsx, image, image + "<tileoffset x=\"4\" y=\"0\"/>\n")
            << QByteArray("tileset 'vtme-tiles.tsx': the tileset holds <tileoffset>, which a map "
                          "of ours has no place for");
        // This row and the two after it add one attribute to the layer's tag with a value that
        // changes how the layer looks. droppedOnPurpose uses the same attributes with their
        // neutral values, which are accepted.
        QTest::newRow("hidden layer")
            << "m.tmx" << Replaced(Tmx, "height=\"19\">", "height=\"19\" visible=\"0\">") << Tsx
            << QByteArray("the tile layer is hidden (visible=\"0\")");
        QTest::newRow("offset layer")
            << "m.tmx" << Replaced(Tmx, "height=\"19\">", "height=\"19\" offsety=\"-8\">") << Tsx
            << QByteArray("the tile layer is offset (offsety=\"-8\")");
        QTest::newRow("see-through layer")
            << "m.tmx" << Replaced(Tmx, "height=\"19\">", "height=\"19\" opacity=\"0.5\">") << Tsx
            << QByteArray("the tile layer is drawn see-through (opacity=\"0.5\")");
        QTest::newRow("unknown element in the map")
            << "m.tmx" << Replaced(Tmx, mapOpen, mapOpen + "<camera x=\"1\"/>\n") << Tsx
            << QByteArray("the map holds <camera>, which a map of ours has no place for");
        QTest::newRow("unknown element in the layer")
            << "m.tmx" << Replaced(Tmx, layerOpen, layerOpen + "<note/>\n") << Tsx
            << QByteArray("the tile layer holds <note>, which a map of ours has no place for");
        // JSON gives no meaning to the order of keys, so a new key can go in front of "infinite",
        // which belongs to the map object itself.
        QTest::newRow("TMJ map property")
            << "m.tmj"
            << Replaced(Tmj, "\"infinite\"",
                        "\"properties\": [{\"name\": \"a\", \"type\": \"string\", "
                        "\"value\": \"b\"}],\n\"infinite\"")
            << Tsx << QByteArray("the map has the custom property 'a'");
        QTest::newRow("TMJ hidden layer")
            << "m.tmj" << Replaced(Tmj, "\"visible\": true", "\"visible\": false") << Tsx
            << QByteArray("the tile layer is hidden (\"visible\": false)");
        QTest::newRow("TMJ offset layer")
            << "m.tmj" << Replaced(Tmj, "\"x\": 0", "\"x\": 0, \"offsetx\": 8") << Tsx
            << QByteArray("the tile layer is offset (\"offsetx\": 8)");
        QTest::newRow("TMJ unknown key")
            << "m.tmj"
            << Replaced(Tmj, "\"infinite\"", "\"backgroundcolor\": \"#ff0000\",\n\"infinite\"")
            << Tsx
            << QByteArray("the map has the key 'backgroundcolor', which a map of ours has no place "
                          "for");
        // The counts and sizes are right this time, so the check gets past them and reaches the
        // picture.
        QTest::newRow("TMJ embedded tileset without a picture")
            << "m.tmj"
            << Replaced(Tmj, "\"source\": \"vtme-tiles.tsx\"",
                        "\"tilecount\": 20, \"tilewidth\": 32, \"tileheight\": 32")
            << QByteArray() << QByteArray("the tileset has no picture");
        // Adds 1 MiB of spaces to a good map, which puts it over the bound by its own length.
        // Blanks after the root element are allowed in XML, so the size is the only reason left to
        // refuse it.
        QTest::newRow("past the size bound") << "m.tmx" << Tmx + QByteArray(1 << 20, ' ') << Tsx
                                             << QByteArray("larger than 1024 KiB");
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, tsx);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(name), bytes));
        if (!tsx.isEmpty()) {
            QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), tsx));
        }
        const QString file = dir.filePath(name);
        const RenderRun run = RunRender({"--import", file, dir.filePath("out.map")});
        QVERIFY(run.finished);
        // The error box's rule: a period unless the message ends in one or a bracket.
        const QByteArray period = NeedsPeriod(message.toStdString()) ? "." : "";
        // Compares all of stderr, so a second line or a stray warning fails the row as much as a
        // wrong message does. The file is named by the full path it was given as, even when the
        // fault is in its tileset.
        QCOMPARE(run.err, "vtme-render: " + file.toLocal8Bit() + ": " + message + period + "\n");
        QCOMPARE(run.exitCode, 1);
        // Checked apart from the exit code, since a run could report the failure and still leave
        // an empty or half-written map behind.
        QVERIFY(!QFileInfo::exists(dir.filePath("out.map")));
    }

    // The bound on a file's size: exactly 1 MiB is read, one byte more is not
    // (the map and its tileset alike).
    void sizeBound_data()
    {
        QTest::addColumn<QString>("padded"); // the file made this long
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        // 1 << 20 is 1048576 bytes, the 1024 KiB of the message. Each file is tried at the bound
        // and one byte over it, so a comparison off by one fails one of the two rows.
        QTest::newRow("map of 1 MiB") << "m.tmx" << (1 << 20) << 0;
        QTest::newRow("map of 1 MiB and a byte") << "m.tmx" << (1 << 20) + 1 << 1;
        QTest::newRow("tileset of 1 MiB") << "vtme-tiles.tsx" << (1 << 20) << 0;
        QTest::newRow("tileset of 1 MiB and a byte") << "vtme-tiles.tsx" << (1 << 20) + 1 << 1;
    }
    void sizeBound()
    {
        QFETCH(QString, padded);
        QFETCH(int, size);
        QFETCH(int, status);
        QTemporaryDir dir;
        QByteArray tmx = Tmx;
        QByteArray tsx = Tsx;
        // A reference to one of the two local copies: the chosen one grows and the other keeps its
        // normal size, so a refusal can come only from the padded file.
        QByteArray &grown = padded == "m.tmx" ? tmx : tsx;
        // size has to be larger than the file already is, which holds for both inputs as they are
        // far below 1 MiB.
        grown += QByteArray(size - grown.size(), '\n'); // blank lines after the root: still XML
        QVERIFY(WriteFile(dir.filePath("m.tmx"), tmx));
        QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), tsx));
        const RenderRun run = RunRender({"--import", dir.filePath("m.tmx"), dir.filePath("o.map")});
        QCOMPARE(run.exitCode, status);
        // An accepted file must give a map and a refused one must not, so both halves of the table
        // are checked by this one line.
        QCOMPARE(QFileInfo::exists(dir.filePath("o.map")), status == 0);
        if (status != 0) {
            QVERIFY2(run.err.contains("larger than 1024 KiB"), run.err.constData());
        }
    }

    // What Tiled writes for its own editing, and what changes nothing the map
    // shows, is accepted and dropped: the map imports as without it.
    void droppedOnPurpose_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("tsx");
        // The end of the map's opening tag; what is added after it becomes the map's first child
        // element.
        const QByteArray mapOpen = "nextobjectid=\"1\">\n";
        const QByteArray image =
            " <image source=\"vtme-tiles.png\" width=\"640\" height=\"32\"/>\n";
        // The window of Tiled writes these when an export target is set.
        QTest::newRow("editor settings")
            << "m.tmx"
            << Replaced(OddTmx, mapOpen,
                        mapOpen + " <editorsettings>\n  <export target=\"m.tmx\" format=\"tmx\"/>"
                                  "\n </editorsettings>\n")
            << Replaced(Tsx, image,
                        image + " <editorsettings><export target=\"t.tsx\" format=\"tsx\"/>"
                                "</editorsettings>\n");
        // These values say what is true without them: visible, fully opaque and not shifted. The
        // inner replacement changes the layer's tag and the outer one adds an empty properties
        // element to the map, which holds no property that could be lost.
        QTest::newRow("a locked layer, empty properties, neutral attributes")
            << "m.tmx"
            << Replaced(Replaced(Tmx, "height=\"19\">",
                                 "height=\"19\" locked=\"1\" visible=\"1\" opacity=\"1\" "
                                 "offsetx=\"0\">"),
                        mapOpen, mapOpen + "<properties/>\n")
            << Tsx;
        QTest::newRow("TMJ editor settings and a locked layer")
            << "m.tmj"
            << Replaced(Replaced(Tmj, "\"infinite\"",
                                 "\"editorsettings\": {\"export\": {\"format\": \"json\", "
                                 "\"target\": \"m.json\"}},\n\"infinite\""),
                        "\"visible\": true", "\"visible\": true, \"locked\": true")
            << Tsx;
    }
    void droppedOnPurpose()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, tsx);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(name), bytes));
        QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), tsx));
        const RenderRun run = RunRender({"--import", dir.filePath(name), dir.filePath("out.map")});
        // Nothing may be printed at all: dropping these things is not worth a warning.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // Rows made from OddTmx contain vtme-raw and must give back OddMap; the others were made
        // from a default map. A new row built on some third map would need its own expected value
        // here.
        const MapGrid expected = bytes.contains("vtme-raw") ? OddMap : MapGrid();
        QCOMPARE(ReadFile(dir.filePath("out.map")), QByteArray::fromStdString(FormatMap(expected)));
    }

    // Values without a tile far from row 0 (99 at 3,12 and -1 in the last
    // cell) come back byte for byte through both commands, carried in vtme-raw.
    void lateOutOfRangeRoundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("tmx") << "tmx";
        QTest::newRow("tmj") << "tmj";
    }
    void lateOutOfRangeRoundTrip()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        MapGrid map;
        // Tile 4 everywhere else, so the ordinary cells are also seen to come back, and not as a
        // default of 0.
        map.FillMap(4);
        map.SetCell(3, 12, 99);
        // Columns run 0..25 and rows 0..18, so this is item 18 * 26 + 25 = 493 counted from 0, the
        // last of the 494. The cell at 3,12 is item 12 * 26 + 3 = 315.
        map.SetCell(25, 18, -1);
        const QByteArray bytes = QByteArray::fromStdString(FormatMap(map));
        QVERIFY(WriteFile(dir.filePath("a.map"), bytes));
        const QString exported = dir.filePath("a." + format);
        // The export also writes vtme-tiles.tsx beside the map, and the import below reads that
        // file. The test does not write a tileset itself.
        QCOMPARE(RunRender({"--export", format, dir.filePath("a.map"), exported}).exitCode, 0);
        // Makes sure that the values travel in vtme-raw. Without this check the comparison at the
        // end would not show which way they came through.
        QVERIFY(ReadFile(exported).contains("vtme-raw"));
        const RenderRun run = RunRender({"--import", exported, dir.filePath("back.map")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadFile(dir.filePath("back.map")), bytes);
    }

    // A refused import leaves an existing map as it was; a good one replaces it.
    void existingMapKept()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("out.map");
        // The old map is OddMap and the good import gives a default map, so the two outcomes
        // cannot be mistaken for each other.
        const QByteArray old = QByteArray::fromStdString(FormatMap(OddMap));
        QVERIFY(WriteFile(out, old));
        QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), Tsx));
        QVERIFY(WriteFile(dir.filePath("bad.tmx"), Replaced(Tmx, "\n1,1,", "\n0,1,")));
        QCOMPARE(RunRender({"--import", dir.filePath("bad.tmx"), out}).exitCode, 1);
        QCOMPARE(ReadFile(out), old);
        QVERIFY(WriteFile(dir.filePath("good.tmx"), Tmx));
        const RenderRun run = RunRender({"--import", dir.filePath("good.tmx"), out});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadFile(out), QByteArray::fromStdString(FormatMap(MapGrid())));
    }

    // Entity expansion, a 4 GB sparse file, a FIFO as tileset: refused, and
    // the process stays small (peak resident memory, from wait4).
    void hostileWithinMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("billion laughs") << "laughs";
        QTest::newRow("4 GB sparse map") << "sparse";
        QTest::newRow("4 GB sparse tileset") << "sparse tsx";
        QTest::newRow("FIFO tileset") << "fifo";
    }
    void hostileWithinMemory()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath("m.tmx");
        const QString tsx = dir.filePath("vtme-tiles.tsx");
        if (kind == "laughs") {
            // Each level refers ten times to the one below, so &l10; stands for 10^10 copies of
            // "lol", about 30 GB of text. It is used both in an attribute and in the map's
            // content, two places where a parser would expand it.
            QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY l0 \"lol\">\n";
            for (int i = 1; i <= 10; ++i) {
                text += " <!ENTITY l" + QByteArray::number(i) + " \"" +
                        QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
            }
            text += "]>\n<map orientation=\"&l10;\">&l10;</map>\n";
            QVERIFY(WriteFile(file, text));
        } else if (kind == "sparse") {
            QVERIFY(WriteFile(file, Tmx));
            // Growing a file with truncate leaves a hole that reads as zeros and takes next to no
            // disk space. The LL is needed because 4 << 30 does not fit in a 32-bit int.
            QVERIFY(::truncate(file.toLocal8Bit().constData(), 4LL << 30) == 0);
        } else {
            QVERIFY(WriteFile(file, Tmx));
            if (kind == "fifo") {
                // A plain open of a FIFO for reading waits for a writer, and here there is none. A
                // program that simply opened the tileset would hang, so the finished check below
                // matters most for this row.
                QVERIFY(::mkfifo(tsx.toLocal8Bit().constData(), 0600) == 0);
            } else {
                // The map itself is good in this row, so the bound has to be applied to the
                // tileset as well.
                QVERIFY(WriteFile(tsx, Tsx));
                QVERIFY(::truncate(tsx.toLocal8Bit().constData(), 4LL << 30) == 0);
            }
        }
        const QStringList args{"--import", file, dir.filePath("out.map")};
        // The import is run twice: here for its message and exit code, and again by PeakKib for
        // its memory, since that one discards stderr.
        const RenderRun run = RunRender(args);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(kind == "laughs" ? "document type declaration"
                                  : kind == "fifo" ? "not a regular file"
                                                   : "larger than 1024 KiB"),
                 run.err.constData());
        QVERIFY(!QFileInfo::exists(dir.filePath("out.map")));
#ifdef __SANITIZE_ADDRESS__
        // Leaves the test at this point in such a build, after the message, the exit code and the
        // missing map have been checked.
        QSKIP("the address sanitizer's shadow memory makes a peak figure meaningless");
#endif
        const long peak = PeakKib(args);
        // The bound is 64 MiB, far below both the 4 GB files and the expanded text. The lower
        // limit catches the -1 of a run that could not be started or did not exit with 1.
        QVERIFY2(peak > 0 && peak < 64 * 1024, qPrintable(QString::number(peak) + " KiB"));
        QVERIFY(!QFileInfo::exists(dir.filePath("out.map")));
    }

    // Usage errors: exit 2, nothing written anywhere.
    void usageWritesNothing_data()
    {
        QTest::addColumn<QStringList>(
            "args"); // in a folder holding a.map, links to it, sub/a.map, m.tmx and its tileset
        QTest::addColumn<QByteArray>("message");
        // The capitals show that the suffix is compared without regard to case.
        QTest::newRow("OUT ends in .map")
            << QStringList{"--export", "tmx", "a.map", "b.MAP"}
            << QByteArray("'b.MAP' ends in .map: --export writes tmx, not a map (to convert "
                          "several maps, use --out-dir)");
        // a2.map.tmj is a hard link to a.map, so neither the two names nor a resolved path shows
        // that they are one file; it takes the file's identity.
        QTest::newRow("OUT is MAP") << QStringList{"--export", "tmj", "a.map", "a2.map.tmj"}
                                    << QByteArray("'a.map' and 'a2.map.tmj' are the same file");
        // Here the input map is itself called vtme-tiles.png, and exporting to o.tmx would put the
        // tileset picture over it.
        QTest::newRow("the tileset is MAP")
            << QStringList{"--export", "tmx", "vtme-tiles.png", "o.tmx"}
            << QByteArray("'vtme-tiles.png' and './vtme-tiles.png' are the same file");
        // OUT is one of the two tileset files the same run writes beside it.
        QTest::newRow("OUT is the TSX")
            << QStringList{"--export", "tmx", "a.map", "vtme-tiles.tsx"}
            << QByteArray("'vtme-tiles.tsx' is the tileset that --export writes beside it");
        // The path goes through sub and back out, so comparing the spelling with vtme-tiles.png
        // would miss it.
        QTest::newRow("OUT is the PNG, by a longer path")
            << QStringList{"--export", "tmj", "a.map", "sub/../vtme-tiles.png"}
            << QByteArray("'sub/../vtme-tiles.png' is the tileset that --export writes beside it");
        QTest::newRow("OUT is a hard link to the TSX")
            << QStringList{"--export", "tmx", "a.map", "tsx-hard.tmx"}
            << QByteArray("'./vtme-tiles.tsx' and 'tsx-hard.tmx' are the same file");
        QTest::newRow("OUT is a symbolic link to the PNG")
            << QStringList{"--export", "tmx", "a.map", "png-soft.tmx"}
            << QByteArray("'./vtme-tiles.png' and 'png-soft.tmx' are the same file");
        // Both inputs have the base name a, so the second output would overwrite the first. No
        // folder named out exists beforehand, and the listing shows if the run has made one.
        QTest::newRow("name clash")
            << QStringList{"--export", "tmx", "--out-dir", "out", "a.map", "sub/a.map"}
            << QByteArray("'a.map' and 'sub/a.map' would both be written to a.tmx");
        // The output name is formed from the folder, the base name and the format: a2.map gives
        // sub/a2.tmx. That file is a hard link to the input.
        QTest::newRow("out-dir output is a map")
            << QStringList{"--out-dir", "sub", "--export", "tmx", "a2.map"}
            << QByteArray("'a2.map' and 'sub/a2.tmx' are the same file");
        QTest::newRow("import over FILE") << QStringList{"--import", "a.map", "a2.map"}
                                          << QByteArray("'a.map' and 'a2.map' are the same file");
        // The clash is with a file that is named only inside m.tmx, so it can be found only after
        // reading the map's tileset source.
        QTest::newRow("import over its tileset")
            << QStringList{"--import", "m.tmx", "vtme-tiles.tsx"}
            << QByteArray("'vtme-tiles.tsx' and 'vtme-tiles.tsx' are the same file");
        QTest::newRow("bad format") << QStringList{"--export", "tsx", "a.map", "o.tsx"}
                                    << QByteArray("--export: 'tsx' is not tmx or tmj");
        QTest::newRow("picture option")
            << QStringList{"--export", "tmx", "--grid", "a.map", "o.tmx"}
            << QByteArray("picture options have no effect with --export");
        QTest::newRow("import one operand")
            << QStringList{"--import", "a.tmx"} << QByteArray("--import takes FILE OUT.map");
    }
    void usageWritesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const QByteArray map = QByteArray::fromStdString(FormatMap(OddMap));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // vtme-tiles.png holds map text and not a picture, so that it can serve as the MAP operand
        // in one row.
        for (const char *name : {"a.map", "sub/a.map", "vtme-tiles.png"}) {
            QVERIFY(WriteFile(dir.filePath(name), map));
        }
        QVERIFY(WriteFile(dir.filePath("m.tmx"), Tmx));
        QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), Tsx));
        // Hard links need both names on one file system, which holds here as they all lie in the
        // same temporary folder.
        QVERIFY(::link(dir.filePath("a.map").toLocal8Bit().constData(),
                       dir.filePath("a2.map").toLocal8Bit().constData()) == 0);
        QVERIFY(::link(dir.filePath("a.map").toLocal8Bit().constData(),
                       dir.filePath("a2.map.tmj").toLocal8Bit().constData()) == 0);
        QVERIFY(::link(dir.filePath("a.map").toLocal8Bit().constData(),
                       dir.filePath("sub/a2.tmx").toLocal8Bit().constData()) == 0);
        QVERIFY(::link(dir.filePath("vtme-tiles.tsx").toLocal8Bit().constData(),
                       dir.filePath("tsx-hard.tmx").toLocal8Bit().constData()) == 0);
        // The link's target is relative, so it is looked up from the folder the link stands in and
        // not from the directory the test runs in.
        QVERIFY(QFile::link("vtme-tiles.png", dir.filePath("png-soft.tmx")));
        // Lists names with sizes, folders included, for the top folder and sub. A new file, a new
        // folder or a file of changed length all make the later listing differ.
        const auto listing = [&] {
            QStringList all;
            for (const QString &sub : {QString("."), QString("sub")}) {
                for (const QFileInfo &info :
                     QDir(dir.filePath(sub))
                         .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                    all << sub + "/" + info.fileName() + ":" + QString::number(info.size());
                }
            }
            return all;
        };
        const QStringList before = listing();
        // Runs inside the temporary folder because the rows use relative names, and the messages
        // are expected to repeat them as typed.
        const RenderRun run = RunRender(args, {}, dir.path());
        QVERIFY(run.finished);
        // Only the first line has to match; what follows it on stderr is left open.
        QCOMPARE(run.err.split('\n').first(), "vtme-render: " + message);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(listing(), before);
        // The listing would miss a rewrite of equal length, so the content is compared as well.
        // Its hard links share that content, so this covers writes made through them too.
        QCOMPARE(ReadFile(dir.filePath("a.map")), map);
    }

    // A failed --export MAP OUT leaves no file it made, the tileset included,
    // and a tileset already there as it was.
    void failedExportWritesNothing_data()
    {
        QTest::addColumn<QString>("blocked");   // a folder stands at this name
        QTest::addColumn<QByteArray>("oldTsx"); // the TSX already there, if any
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("OUT is a folder")
            << "o.tmx" << QByteArray() << QByteArray("o.tmx: File access denied.");
        QTest::newRow("OUT is a folder, an old TSX beside it")
            << "o.tmx" << QByteArray("<tileset/>") << QByteArray("o.tmx: File access denied.");
        // Only the beginning of stderr is compared below, so the reason after the path can be left
        // out.
        QTest::newRow("the PNG cannot be written")
            << "vtme-tiles.png" << QByteArray() << QByteArray("./vtme-tiles.png: ");
    }
    void failedExportWritesNothing()
    {
        QFETCH(QString, blocked);
        QFETCH(QByteArray, oldTsx);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("a.map"), QByteArray::fromStdString(FormatMap(OddMap))));
        // A folder cannot be replaced by a regular file, so this makes the write fail at that name
        // even for a user whom file permissions do not stop.
        QVERIFY(QDir(dir.path()).mkdir(blocked));
        if (!oldTsx.isEmpty()) {
            QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"), oldTsx));
        }
        // Hidden entries are included so that a temporary file with a leading dot would also be
        // noticed.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const RenderRun run = RunRender({"--export", "tmx", "a.map", "o.tmx"}, {}, dir.path());
        QVERIFY(run.finished);
        QVERIFY2(run.err.startsWith("vtme-render: " + message), run.err.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        // The lists above compare names only. The old text differs from the real tileset, so an
        // export that had replaced it and failed later without putting it back would show here.
        if (!oldTsx.isEmpty()) {
            QCOMPARE(ReadFile(dir.filePath("vtme-tiles.tsx")), oldTsx);
        }
    }

    // --out-dir where every map fails: no tileset, and the folder the run
    // made is gone again; a folder that was there stays, without a tileset.
    void outDirAllMapsFail()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("bad.map"), " x  \r\n"));
        QVERIFY(QDir(dir.path()).mkdir("old"));
        // The folder "new" does not exist before the run and "old" does, so after the run only
        // "old" may be there.
        for (const QString &out : {QString("new"), QString("old")}) {
            const RenderRun run =
                RunRender({"--export", "tmx", "--out-dir", out, "bad.map"}, {}, dir.path());
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(QFileInfo::exists(dir.filePath(out)), out == "old");
        }
        QCOMPARE(QDir(dir.filePath("old")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Under --out-dir: planted links are replaced, not followed; the tileset
    // is written once and left alone while right; a bad map is reported and
    // the others are written.
    void outDir()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QVERIFY(QDir(dir.path()).mkdir("out"));
        QVERIFY(WriteFile(dir.filePath("victim"), "keep"));
        // Both links lead to victim, one at the name of a map output and one at the name of a
        // tileset file. Writing through either of them would overwrite "keep".
        for (const char *name : {"out/a.tmj", "out/vtme-tiles.png"}) {
            QVERIFY(QFile::link(dir.filePath("victim"), dir.filePath(name)));
        }
        QVERIFY(WriteFile(dir.filePath("a.map"), QByteArray::fromStdString(FormatMap(OddMap))));
        QVERIFY(WriteFile(dir.filePath("bad.map"), " x  \r\n"));
        QVERIFY(WriteFile(dir.filePath("c.map"), QByteArray::fromStdString(FormatMap(MapGrid()))));
        // bad.map stands between two good maps, so finding c.tmj afterwards shows that the run
        // went on after the failure.
        const QStringList args{"--export", "tmj", "--out-dir", "out", "a.map", "bad.map", "c.map"};
        RenderRun run = RunRender(args, {}, dir.path());
        QCOMPARE(run.err,
                 QByteArray("vtme-render: bad.map:1: 'x' is not a valid integer value.\n"));
        // One failed map makes the exit code 1 even though the other two were written.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(ReadFile(dir.filePath("victim")), QByteArray("keep"));
        QVERIFY(!QFileInfo(dir.filePath("out/a.tmj")).isSymLink());
        QCOMPARE(ReadFile(dir.filePath("out/a.tmj")),
                 QByteArray::fromStdString(tiled::ExportTmj(OddMap, "vtme-tiles.tsx")));
        QVERIFY(QFileInfo::exists(dir.filePath("out/c.tmj")));
        QVERIFY(!QFileInfo::exists(dir.filePath("out/bad.tmj")));
        QCOMPARE(ReadFile(dir.filePath("out/vtme-tiles.tsx")), Tsx);
        // 20 tiles of 32 pixels side by side make 640 x 32. The size also shows that a real
        // picture now stands where the link was.
        QCOMPARE(LoadPng(dir.filePath("out/vtme-tiles.png")).size(), QSize(640, 32));

        // Again: the tileset's files are the same files; a changed TSX is mended.
        const ino_t png = InodeOf(dir.filePath("out/vtme-tiles.png"));
        const ino_t tsx = InodeOf(dir.filePath("out/vtme-tiles.tsx"));
        QVERIFY(WriteFile(dir.filePath("out/vtme-tiles.tsx"), "<tileset/>"));
        // Makes sure that the test's own write kept the inode. Without that, a different number
        // after the next run would not prove that the export replaced the file.
        QCOMPARE(InodeOf(dir.filePath("out/vtme-tiles.tsx")), tsx);
        run = RunRender({"--export", "tmj", "--out-dir", "out", "a.map"}, {}, dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(InodeOf(dir.filePath("out/vtme-tiles.png")), png);
        // The new inode shows that the wrong TSX was replaced by another file and not rewritten in
        // place, while the picture, already right, kept its inode.
        QVERIFY(InodeOf(dir.filePath("out/vtme-tiles.tsx")) != tsx);
        QCOMPARE(ReadFile(dir.filePath("out/vtme-tiles.tsx")), Tsx);
        // The four are a.tmj and c.tmj, the latter from the first run, and the two tileset files.
        // Hidden files count as well.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(),
                 4); // no stray temporary file
    }

    // A file under --out-dir replaces the old one only once it is on disk: a
    // failing fsync leaves the old file and no temporary file.
    void folderWriteSyncFails()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("a.tmx"), "old"));
        const std::string folder = dir.path().toStdString();
        // A seccomp filter cannot be taken off again once installed, so it goes into a child
        // process; in this one it would make fsync fail for the tests that follow. The outcome
        // comes back as a string, and "ok" is reached only if ReplaceInFolder returned normally.
        const std::string result = RunInChild([&]() -> std::string {
            if (!FailEveryFsync()) {
                return "skip";
            }
            ReplaceInFolder(folder, "a.tmx", "new");
            return "ok";
        });
        // The skip has to be made here in the parent: the child can only hand back its string.
        if (result == "skip") {
            QSKIP("cannot install a seccomp filter in a child process here");
        }
        // 5 is EIO on Linux. Comparing the text also tells the failed fsync apart from some other
        // error, and from "ok".
        QCOMPARE(QString::fromStdString(result), QString("I/O error 5"));
        QCOMPARE(ReadFile(dir.filePath("a.tmx")), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tmx"});
    }

    // The tileset picture is the editor's tiles, then the unknown-value square.
    void tilesetPicture()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("a.map"), QByteArray::fromStdString(FormatMap(OddMap))));
        QCOMPARE(RunRender({"--export", "tmx", "a.map", "a.tmx"}, {}, dir.path()).exitCode, 0);
        // The same map drawn as a normal picture, to compare with the tileset square by square.
        QCOMPARE(RunRender({"a.map", "a.png"}, {}, dir.path()).exitCode, 0);
        const QImage tiles = LoadPng(dir.filePath("vtme-tiles.png"));
        const QImage map = LoadPng(dir.filePath("a.png"));
        // Cells 0..18 of row 0 hold tiles 0..18, cell 3 a value without a tile.
        for (int c = 0; c < 19; ++c) {
            const int32_t v = OddMap.GetCell(c, 0);
            // Square 19, the last of the 20, is the one for values without a tile. For cell 3 the
            // pixels from x = 19 * 32 = 608 of the tileset are compared with those from x = 96 of
            // the map; for cell 4, which has a tile, both start at x = 128.
            const int id = HasTileImage(v) ? v : 19;
            QCOMPARE(tiles.copy(id * 32, 0, 32, 32), map.copy(c * 32, 0, 32, 32));
        }
    }
};

// Creates a QCoreApplication and no window system connection, so the tests run without a display;
// QImage does not need one.
QTEST_GUILESS_MAIN(TestRenderTiledCli)
#include "tst_rendertiledcli.moc"
