// vtme-render as a command: --check and --text against the map reader's own
// table of good and bad files, the message and exit status of each bad input,
// escaping of control bytes, standard input and output, --out-dir with 100
// maps, --help and --version. Every run has no display in its environment.
#include "editorerror.h"
#include "mapcases.h"
#include "mapfile.h"
#include "picture.h"
#include "renderrun.h"
#include "tileset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

using namespace vtme;
using namespace vtme::test;

namespace {

const QByteArray TryHelp = "Try 'vtme-render --help' for more information.\n";

QByteArray mapBytes(const MapGrid &map)
{
    return QByteArray::fromStdString(FormatMap(map));
}

MapGrid patternMap(int seed = 0)
{
    MapGrid map;
    for (int c = 0; c < MapCols; ++c) {
        for (int r = 0; r < MapRows; ++r) {
            map.SetCell(c, r, (c * 5 + r * 11 + seed) % 23 - 2);
        }
    }
    return map;
}

// What --text should print for map: built here, cell by cell.
QByteArray textOf(const MapGrid &map)
{
    QByteArray text;
    for (int r = 0; r < MapRows; ++r) {
        QList<QByteArray> row;
        for (int c = 0; c < MapCols; ++c) {
            row << QByteArray::number(map.GetCell(c, r));
        }
        text += row.join(' ') + '\n';
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestRenderCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void verdictsOfTheReaderTable_data();
    void verdictsOfTheReaderTable();
    void checkManyInOneRun();
    void buildScriptLine();
    void badInput_data();
    void badInput();
    void unreadableMap();
    void memoryRunsOut_data();
    void memoryRunsOut();
    void controlBytesAreEscaped();
    void standardInputAndOutput();
    void fullStandardOutput();
    void outDirWith100Maps();
    void outDirRefusesClashingNames_data();
    void outDirRefusesClashingNames();
    void outDirGoesOnPastABadMap();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    QString path(const QString &name) const { return mDir->filePath(name); }
    RenderRun run(const QStringList &args, const QByteArray &input = {}) const
    {
        return runRender(args, input, mDir->path());
    }

    std::optional<QTemporaryDir> mDir;
};

void TestRenderCli::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
}

void TestRenderCli::cleanup()
{
    mDir.reset();
}

void TestRenderCli::verdictsOfTheReaderTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failingLine"); // 0: the reader accepts the file
    QTest::addColumn<QByteArray>("quoted");
    for (const GoodMapCase &good : GoodMapCases())
        QTest::newRow(good.name) << good.bytes << 0 << QByteArray();
    for (const BadMapCase &bad : BadMapCases())
        QTest::newRow(bad.name) << bad.bytes << bad.failingLine << bad.quoted;
}

// --check, --text and --textconv of every file of the reader's table, beside
// what the editor's reader makes of the same file.
void TestRenderCli::verdictsOfTheReaderTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failingLine);
    QFETCH(QByteArray, quoted);
    QVERIFY(writeFile(path("case.map"), bytes));

    MapGrid read;
    std::optional<QByteArray> editorMessage;
    try {
        ReadMapFile(path("case.map").toStdString(), read);
    } catch (const EditorError &error) {
        editorMessage = QByteArray::fromStdString(error.message());
    }
    QCOMPARE(editorMessage.has_value(), failingLine > 0);

    const QByteArray reported = failingLine > 0 ? "case.map:" + QByteArray::number(failingLine) +
                                                      ": " + *editorMessage + ".\n"
                                                : QByteArray();
    if (failingLine > 0)
        QCOMPARE(*editorMessage, quoted + " is not a valid integer value");

    const RenderRun check = run({"--check", "case.map"});
    QVERIFY(check.finished);
    QCOMPARE(check.out, failingLine > 0 ? reported : QByteArray("case.map: ok\n"));
    QCOMPARE(check.exitCode, failingLine > 0 ? 1 : 0);
    QCOMPARE(check.err, QByteArray());

    const RenderRun text = run({"--text", "case.map"});
    QVERIFY(text.finished);
    QCOMPARE(text.out, failingLine > 0 ? QByteArray() : textOf(read));
    QCOMPARE(text.err, failingLine > 0 ? "vtme-render: " + reported : QByteArray());
    QCOMPARE(text.exitCode, failingLine > 0 ? 1 : 0);

    // For git: never a failure, and a file that is no map comes out as it is.
    const RenderRun conv = run({"--textconv", "case.map"});
    QVERIFY(conv.finished);
    QCOMPARE(conv.out, failingLine > 0 ? bytes : textOf(read));
    QCOMPARE(conv.err, failingLine > 0 ? "vtme-render: " + reported : QByteArray());
    QCOMPARE(conv.exitCode, 0);
}

void TestRenderCli::checkManyInOneRun()
{
    QVERIFY(writeFile(path("good.map"), mapBytes(patternMap())));
    QVERIFY(writeFile(path("short.map"), QByteArray(" 1  \r\n").repeated(16)));
    QVERIFY(QDir(mDir->path()).mkdir("folder.map"));

    const RenderRun mixed =
        run({"--check", "good.map", "short.map", "missing.map", "folder.map", "good.map"});
    QVERIFY(mixed.finished);
    QCOMPARE(mixed.out, QByteArray("good.map: ok\n"
                                   "short.map:17: '' is not a valid integer value.\n"
                                   "missing.map: File not found.\n"
                                   "folder.map: File access denied.\n"
                                   "good.map: ok\n"));
    QCOMPARE(mixed.exitCode, 1);
    QCOMPARE(mixed.err, QByteArray());

    const RenderRun good = run({"--check", "good.map", path("good.map")});
    QCOMPARE(good.out, "good.map: ok\n" + path("good.map").toUtf8() + ": ok\n");
    QCOMPARE(good.exitCode, 0);
}

// The README's line for a build script, run by the shell as a build would.
void TestRenderCli::buildScriptLine()
{
    QVERIFY(QDir(mDir->path()).mkpath("maps/north"));
    QVERIFY(writeFile(path("maps/a.map"), mapBytes(patternMap(1))));
    QVERIFY(writeFile(path("maps/north/b.map"), mapBytes(patternMap(2))));
    const QString line = QStringLiteral("find maps -name '*.map' -exec \"%1\" --check {} +")
                             .arg(QStringLiteral(VTME_RENDER));
    const auto sh = [&] {
        QProcess process;
        process.setProcessEnvironment(noDisplayEnvironment());
        process.setWorkingDirectory(mDir->path());
        process.start(QStringLiteral("/bin/sh"), {"-c", line});
        process.waitForFinished(60000);
        QByteArrayList lines = process.readAllStandardOutput().split('\n');
        std::sort(lines.begin(), lines.end());
        return std::make_pair(process.exitCode(), lines.join('|'));
    };
    QCOMPARE(sh(), std::make_pair(0, QByteArray("|maps/a.map: ok|maps/north/b.map: ok")));
    QVERIFY(writeFile(path("maps/north/c.map"), "1\n"));
    QCOMPARE(sh(), std::make_pair(1, QByteArray("|maps/a.map: ok|maps/north/b.map: ok|"
                                                "maps/north/c.map:2: '' is not a valid integer "
                                                "value.")));
}

void TestRenderCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message"); // all of standard error

    const auto usage = [](const QByteArray &text) {
        return "vtme-render: " + text + '\n' + TryHelp;
    };

    QTest::newRow("missing map") << QStringList{"missing.map", "out.png"} << 1
                                 << QByteArray("vtme-render: missing.map: File not found.\n");
    QTest::newRow("folder of the map missing")
        << QStringList{"nowhere/a.map", "out.png"} << 1
        << QByteArray("vtme-render: nowhere/a.map: Invalid filename.\n");
    QTest::newRow("map is a folder") << QStringList{"folder", "out.png"} << 1
                                     << QByteArray("vtme-render: folder: File access denied.\n");
    QTest::newRow("map is a FIFO, never waited on")
        << QStringList{"fifo", "out.png"} << 1
        << QByteArray("vtme-render: fifo: File access denied.\n");
    QTest::newRow("rejected line") << QStringList{"bad.map", "out.png"} << 1
                                   << QByteArray("vtme-render: bad.map:30: 'abc' is not a valid "
                                                 "integer value.\n");
    QTest::newRow("output folder missing")
        << QStringList{"good.map", "nowhere/out.png"} << 1
        << QByteArray("vtme-render: nowhere/out.png: Invalid filename.\n");
    QTest::newRow("output is a folder") << QStringList{"good.map", "folder"} << 1
                                        << QByteArray("vtme-render: folder: File access denied.\n");
    QTest::newRow("settings file missing")
        << QStringList{"--settings", "none.ini", "good.map", "out.png"} << 1
        << QByteArray("vtme-render: none.ini: File not found.\n");
    QTest::newRow("settings with a bad colour")
        << QStringList{"--settings", "bad.ini", "good.map", "out.png"} << 1
        << QByteArray("vtme-render: bad.ini: 'zz ' is not a valid integer value.\n");
    QTest::newRow("grid colour not a number")
        << QStringList{"--grid", "--grid-color", "red", "good.map", "out.png"} << 2
        << usage("--grid-color: 'red' is not a valid integer value");
    QTest::newRow("grid colour too large")
        << QStringList{"--grid-color=4294967296", "good.map", "out.png"} << 2
        << usage("--grid-color: '4294967296' is not a valid integer value");
    QTest::newRow("grid colour without value") << QStringList{"good.map", "out.png", "--grid-color"}
                                               << 2 << usage("option '--grid-color' needs a value");
    for (const char *scale : {"0", "9", "-1", "2x", "1.5", "", "$2"}) {
        QTest::newRow(qPrintable(QStringLiteral("scale '%1'").arg(scale)))
            << QStringList{"--scale", scale, "good.map", "out.png"} << 2
            << usage(QByteArray("--scale: '") + scale + "' is not a whole number from 1 to 8");
    }
    QTest::newRow("unknown option") << QStringList{"--colour", "good.map", "out.png"} << 2
                                    << usage("unknown option '--colour'");
    // What the user typed comes back with its control bytes escaped, as a
    // file name (from a glob) can put escape sequences into it.
    QTest::newRow("unknown option with control bytes")
        << QStringList{"--\x1b]0;x\x07", "good.map", "out.png"} << 2
        << usage("unknown option '--\\x1b]0;x\\x07'");
    QTest::newRow("grid colour with control bytes")
        << QStringList{"--grid-color", "\x1b[2J", "good.map", "out.png"} << 2
        << usage("--grid-color: '\\x1b[2J' is not a valid integer value");
    QTest::newRow("no picture named")
        << QStringList{"good.map"} << 2 << usage("a map and a picture file are needed");
    QTest::newRow("too many operands")
        << QStringList{"good.map", "out.png", "more.png"} << 2 << usage("too many operands");
    QTest::newRow("two modes") << QStringList{"--check", "--text", "good.map"} << 2
                               << usage("--check and --text cannot be used together");
    QTest::newRow("picture option with --check")
        << QStringList{"--check", "--grid", "good.map"} << 2
        << usage("picture options have no effect with --check");
    QTest::newRow("--check without maps") << QStringList{"--check"} << 2 << usage("no map named");
    QTest::newRow("--text of two maps")
        << QStringList{"--text", "good.map", "good.map"} << 2 << usage("one map at a time");
    QTest::newRow("--textconv of a missing file")
        << QStringList{"--textconv", "missing.map"} << 1
        << QByteArray("vtme-render: missing.map: File not found.\n");
    // getopt_long's rules: unique abbreviations, "--" ends the options, the
    // first error wins over a later --help.
    QTest::newRow("abbreviated option") << QStringList{"--sc", "0", "good.map", "out.png"} << 2
                                        << usage("--scale: '0' is not a whole number from 1 to 8");
    QTest::newRow("ambiguous abbreviation")
        << QStringList{"--te", "good.map"} << 2 << usage("option '--te' is ambiguous");
    QTest::newRow("unknown short option")
        << QStringList{"-x", "good.map", "out.png"} << 2 << usage("unknown option '-x'");
    QTest::newRow("error before --help")
        << QStringList{"--colour", "--help"} << 2 << usage("unknown option '--colour'");
    QTest::newRow("-- ends the options")
        << QStringList{"--", "--grid", "out.png"} << 1
        << QByteArray("vtme-render: --grid: File not found.\n");
    QTest::newRow("--grid with a value") << QStringList{"--grid=yes", "good.map", "out.png"} << 2
                                         << usage("option '--grid' takes no value");
}

void TestRenderCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);

    QVERIFY(writeFile(path("good.map"), mapBytes(patternMap())));
    QByteArray bad;
    for (int k = 1; k <= CellCount; ++k)
        bad += k == 30 ? " abc  \r\n" : " 1  \r\n";
    QVERIFY(writeFile(path("bad.map"), bad));
    QVERIFY(writeFile(path("bad.ini"), "grid=true\r\ngridcolor=zz \r\n"));
    QVERIFY(QDir(mDir->path()).mkdir("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    // A picture from before: a failed run must leave it as it was.
    QVERIFY(writeFile(path("out.png"), "old picture"));
    const QStringList before =
        QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QCOMPARE(result.err, message);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(readFile(path("out.png")), QByteArray("old picture"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             before);
}

void TestRenderCli::memoryRunsOut_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // Each reads a long rejected line, whose quote needs more than the 128 KiB allowed
    // below: in the map reader, the settings reader and outside both.
    QTest::newRow("map file") << QStringList{"--check", "long.map"}
                              << QByteArray("long.map: I/O error 12.\n") << QByteArray();
    QTest::newRow("settings file")
        << QStringList{"--settings", "long.ini", "good.map", "out.png"} << QByteArray()
        << QByteArray("vtme-render: long.ini: I/O error 12.\n");
    QTest::newRow("map from standard input")
        << QStringList{"--check", "-"} << QByteArray() << QByteArray("vtme-render: I/O error 12\n");
}

// Memory running out gets the editor's answer, wherever it happens.
void TestRenderCli::memoryRunsOut()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer's runtime must come first: nothing can be preloaded before it");
#endif
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const QByteArray longLine = QByteArray(600 * 1024, 'x') + "\r\n";
    QVERIFY(writeFile(path("long.map"), " 5  \r\n" + longLine));
    QVERIFY(writeFile(path("long.ini"), "grid=false\r\ngridcolor=" + longLine));
    QVERIFY(writeFile(path("good.map"), mapBytes(patternMap())));

    qputenv("LD_PRELOAD", VTME_FAILNEW);
    qputenv("VTME_FAIL_NEW_FROM", QByteArray::number(128 * 1024));
    const RenderRun result = run(args, " 5  \r\n" + longLine);
    qunsetenv("LD_PRELOAD");
    qunsetenv("VTME_FAIL_NEW_FROM");
    QVERIFY(result.finished);
    QCOMPARE(result.out.left(200), out);
    QCOMPARE(result.err.left(200), err);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFileInfo::exists(path("out.png")));
}

void TestRenderCli::unreadableMap()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the program as user 65534");
    // Under /tmp, which user 65534 can reach; the map itself only root may read.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vtme-render-XXXXXX"));
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther | QFileDevice::WriteOther));
    const QString map = dir.filePath(QStringLiteral("secret.map"));
    QVERIFY(writeFile(map, mapBytes(patternMap())));
    QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner));

    QProcess process;
    process.setProcessEnvironment(noDisplayEnvironment());
    process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              VTME_RENDER, "--check", map, "--", "-"});
    QVERIFY(process.waitForStarted());
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    if (process.exitCode() == 127 || process.exitCode() == 126)
        QSKIP("user 65534 cannot start the built program here");
    QCOMPARE(process.readAllStandardOutput(),
             map.toUtf8() + ": File access denied.\n-:1: '' is not a valid integer value.\n");
    QCOMPARE(process.exitCode(), 1);

    // --textconv never fails a diff over a map it rejects, but one it cannot read fails.
    QProcess conv;
    conv.setProcessEnvironment(noDisplayEnvironment());
    conv.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                           VTME_RENDER, "--textconv", map});
    QVERIFY(conv.waitForFinished(60000));
    QCOMPARE(conv.readAllStandardOutput(), QByteArray());
    QCOMPARE(conv.readAllStandardError(),
             "vtme-render: " + map.toUtf8() + ": File access denied.\n");
    QCOMPARE(conv.exitCode(), 1);
}

void TestRenderCli::controlBytesAreEscaped()
{
    // A hostile name and a hostile line: escape sequences, a bell and DEL.
    const QByteArray name = "evil\x1b[2J\x07.map";
    QByteArray bytes = "x\x1b]0;owned\x07 \x7f\r\n";
    QVERIFY(writeFile(path(QFile::decodeName(name)), bytes));

    const RenderRun check = run({"--check", QFile::decodeName(name)});
    QCOMPARE(check.out,
             QByteArray("evil\\x1b[2J\\x07.map:1: 'x\\x1b]0;owned\\x07 \\x7f' is not a valid "
                        "integer value.\n"));
    QCOMPARE(check.exitCode, 1);

    const RenderRun render = run({QFile::decodeName(name), "out.png"});
    QCOMPARE(render.err, QByteArray("vtme-render: evil\\x1b[2J\\x07.map:1: 'x\\x1b]0;owned\\x07 "
                                    "\\x7f' is not a valid integer value.\n"));
    QCOMPARE(render.exitCode, 1);
    QVERIFY(!QFile::exists(path("out.png")));
}

void TestRenderCli::standardInputAndOutput()
{
    const MapGrid map = patternMap(3);
    QVERIFY(writeFile(path("a.map"), mapBytes(map)));
    const QStringList grid{"--grid", "--grid-color", "$80000010", "--scale", "2"};

    const RenderRun fromFile = run(grid + QStringList{"a.map", "a.png"});
    QCOMPARE(fromFile.exitCode, 0);
    const RenderRun piped = run(grid + QStringList{"-", "-"}, mapBytes(map));
    QVERIFY(piped.finished);
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.err, QByteArray());
    QCOMPARE(piped.out, readFile(path("a.png")));
    QCOMPARE(decodePng(piped.out).size(), QSize(2 * MapWidth, 2 * MapHeight));
    // A file to standard output, standard input to a file.
    QCOMPARE(run(grid + QStringList{"a.map", "-"}).out, piped.out);
    QCOMPARE(run(grid + QStringList{"-", "b.png"}, mapBytes(map)).exitCode, 0);
    QCOMPARE(readFile(path("b.png")), piped.out);

    QCOMPARE(run({"--check", "-"}, mapBytes(map)).out, QByteArray("-: ok\n"));
    const RenderRun badIn = run({"--check", "-", "a.map"}, "1\n2\nthree\n");
    QCOMPARE(badIn.out, QByteArray("-:3: 'three' is not a valid integer value.\na.map: ok\n"));
    QCOMPARE(badIn.exitCode, 1);
    QCOMPARE(run({"--text", "-"}, mapBytes(map)).out, textOf(map));
    const RenderRun conv = run({"--textconv", "-"}, "not a map\n");
    QCOMPARE(conv.out, QByteArray("not a map\n"));
    QCOMPARE(conv.exitCode, 0);

    // A rejected map on standard input writes no picture, not even a part.
    const RenderRun rejected = run({"-", "-"}, "1\n2\n");
    QCOMPARE(rejected.exitCode, 1);
    QCOMPARE(rejected.out, QByteArray());
    QCOMPARE(rejected.err, QByteArray("vtme-render: -:3: '' is not a valid integer value.\n"));
}

void TestRenderCli::fullStandardOutput()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this machine");
    QVERIFY(writeFile(path("a.map"), mapBytes(patternMap())));
    for (const QStringList &args : {QStringList{"a.map", "-"}, QStringList{"--text", "a.map"},
                                    QStringList{"--check", "a.map"}}) {
        const RenderRun result = runRender(args, {}, mDir->path(), QStringLiteral("/dev/full"));
        QVERIFY(result.finished);
        QCOMPARE(result.err, QByteArray("vtme-render: standard output: I/O error 28.\n"));
        QCOMPARE(result.exitCode, 1);
    }
}

void TestRenderCli::outDirWith100Maps()
{
    QStringList args{"--out-dir", "pictures", "--grid", "--grid-color", "255"};
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("maps/m%1.map").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(QDir(mDir->path()).mkpath("maps"));
        QVERIFY(writeFile(path(name), mapBytes(patternMap(i))));
        args << name;
    }
    // A name without .map keeps its whole name.
    QVERIFY(writeFile(path("plain"), mapBytes(patternMap(500))));
    args << "plain";

    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QStringList expected;
    for (int i = 0; i < 100; ++i)
        expected << QStringLiteral("m%1.png").arg(i, 3, 10, QLatin1Char('0'));
    expected << "plain.png";
    // The folder was made, and holds the pictures and nothing else.
    QCOMPARE(QDir(path("pictures"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expected);

    const TileSet tiles;
    render::PictureOptions options;
    options.grid = true;
    options.gridColor = 255;
    for (int i = 0; i < 100; ++i) {
        const QImage picture = loadPng(path("pictures/" + expected[i]));
        QVERIFY2(picture == render::RenderPicture(patternMap(i), options, tiles),
                 qPrintable(expected[i]));
    }
    QVERIFY(loadPng(path("pictures/plain.png")) ==
            render::RenderPicture(patternMap(500), options, tiles));
}

void TestRenderCli::outDirRefusesClashingNames_data()
{
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("same name in two folders")
        << QStringList{"a.map", "sub/a.map"}
        << QByteArray("'a.map' and 'sub/a.map' would both be drawn to a.png");
    QTest::newRow("with and without .map") << QStringList{"a.map", "sub/a"}
                                           << QByteArray("'a.map' and 'sub/a' would both be drawn "
                                                         "to a.png");
    QTest::newRow("standard input") << QStringList{"a.map", "-"}
                                    << QByteArray("--out-dir needs map files: standard input has "
                                                  "no name");
}

void TestRenderCli::outDirRefusesClashingNames()
{
    QFETCH(QStringList, maps);
    QFETCH(QByteArray, message);
    QVERIFY(QDir(mDir->path()).mkpath("sub"));
    for (const char *name : {"a.map", "sub/a.map", "sub/a"})
        QVERIFY(writeFile(path(name), mapBytes(patternMap())));

    const RenderRun result =
        run(QStringList{"--out-dir", "pictures"} + maps, mapBytes(patternMap()));
    QCOMPARE(result.err, "vtme-render: " + message + '\n');
    QCOMPARE(result.exitCode, 2);
    // Nothing written, not even the folder.
    QVERIFY(!QFileInfo::exists(path("pictures")));
}

void TestRenderCli::outDirGoesOnPastABadMap()
{
    QVERIFY(QDir(mDir->path()).mkdir("pictures"));
    QVERIFY(writeFile(path("first.map"), mapBytes(patternMap(1))));
    QVERIFY(writeFile(path("broken.map"), "1\n"));
    QVERIFY(writeFile(path("last.map"), mapBytes(patternMap(2))));
    QVERIFY(writeFile(path("pictures/broken.png"), "old picture"));

    const RenderRun result =
        run({"--out-dir=pictures", "first.map", "broken.map", "missing.map", "last.map"});
    QCOMPARE(result.err, QByteArray("vtme-render: broken.map:2: '' is not a valid integer value.\n"
                                    "vtme-render: missing.map: File not found.\n"));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QDir(path("pictures")).entryList(QDir::Files, QDir::Name),
             (QStringList{"broken.png", "first.png", "last.png"}));
    QCOMPARE(readFile(path("pictures/broken.png")), QByteArray("old picture"));
    const TileSet tiles;
    QVERIFY(loadPng(path("pictures/last.png")) == render::RenderPicture(patternMap(2), {}, tiles));

    // An out folder that cannot be made: nothing is drawn.
    const RenderRun noFolder = run({"--out-dir", "no/such/folder", "first.map"});
    QCOMPARE(noFolder.err, QByteArray("vtme-render: no/such/folder: Invalid filename.\n"));
    QCOMPARE(noFolder.exitCode, 1);
}

void TestRenderCli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("--help") << QStringList{"--help"}
                            << QByteArray("Usage: vtme-render [OPTION]... MAP PNG\n");
    QTest::newRow("--help among others")
        << QStringList{"a.map", "--help", "b.png"} << QByteArray("Usage: vtme-render");
    QTest::newRow("-h") << QStringList{"-h"} << QByteArray("Usage: vtme-render [OPTION]... MAP PNG\n");
    // As GNU programs answer: at once, whatever else is on the line.
    QTest::newRow("--help with a mode and a bad operand count")
        << QStringList{"--check", "--help"} << QByteArray("Usage: vtme-render");
    QTest::newRow("abbreviated --help") << QStringList{"--he", "--scale=9"}
                                        << QByteArray("Usage: vtme-render");
    const QByteArray version = "vtme-render (Vantrel Map Editor) " VTME_VERSION "\nLicense: MIT\n";
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-V") << QStringList{"-V", "a.map"} << version;
    QTest::newRow("abbreviated --version") << QStringList{"--vers"} << version;
}

void TestRenderCli::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, start);
    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QVERIFY2(result.out.startsWith(start), result.out.constData());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    if (start.startsWith("vtme-render ("))
        QCOMPARE(result.out, start);
    if ((args.contains("--help") || args.contains("-h"))) {
        // The summary and the manual page (in roff, "-" written "\-") name every option.
        const QByteArray manual = readFile(QStringLiteral(VTME_RENDER_MANUAL));
        for (const char *option :
             {"--grid", "--grid-color", "--settings", "--scale", "--out-dir", "--check", "--text",
              "--textconv", "--diff", "--help", "--version", "-h,", "-V,"}) {
            QVERIFY2(result.out.contains(option), option);
            const QByteArray roff = QByteArray(option).replace("-", "\\-").replace(",", "");
            // ".B --grid", ".BI --scale n", ".BR -h , --help": a term of the option list.
            const QRegularExpression term("\n\\.B[IR]? (\\S+ \"[^\"]*\" )?" +
                                          QRegularExpression::escape(QString::fromUtf8(roff)) +
                                          "[ \n]");
            QVERIFY2(term.match(QString::fromUtf8(manual)).hasMatch(), option);
        }
    }
}

QTEST_GUILESS_MAIN(TestRenderCli)
#include "tst_rendercli.moc"
