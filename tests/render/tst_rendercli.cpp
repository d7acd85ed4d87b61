// vtme-render as a command: --check and --text against the map reader's own
// table of good and bad files, the message and exit status of each bad input,
// escaping of control bytes, standard input and output, --out-dir with 100
// maps, --help and --version. Every run has no display in its environment.
#include "childrun.h"
#include "filekit.h"
#include "io/backupname.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "mapcases.h"
#include "render/picture.h"
#include "renderrun.h"
#include "syscallfaults.h"
#include "testmaps.h"
#include "view/tileset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

using namespace vtme;
using namespace vtme::test;

namespace {

// Closes the usage errors that badInput_data builds with its usage lambda. Refusals about two
// names for one file, or a picture with a map's name, also exit with status 2 but end without this
// line.
const QByteArray TryHelp = "Try 'vtme-render --help' for more information.\n";

// Test input comes from the program's own MapText. The expected output of --text does not: TextOf
// builds it apart, so an error common to writer and printer cannot hide itself.
QByteArray MapBytes(const MapGrid &map)
{
    return QByteArray::fromStdString(MapText(map));
}

// What --text (or, numbered, --textconv) should print for map: built here, cell by cell.
QByteArray TextOf(const MapGrid &map, bool numbered = false)
{
    // GetCell takes the column first, so the outer loop walks rows and the inner one columns. Each
    // row ends in a newline, the last one too. With numbered set, a first row of grass reads "row
    // 0: 1 1 1 ..." to its end.
    QByteArray text;
    for (int r = 0; r < MapRows; ++r) {
        if (numbered) {
            text += "row " + QByteArray::number(r) + ": ";
        }
        QList<QByteArray> row;
        for (int c = 0; c < MapCols; ++c) {
            row << QByteArray::number(map.GetCell(c, r));
        }
        text += row.join(' ') + '\n';
    }
    return text;
}

// What RunForPeak learned about one run. The exit code stays -1 when the fork or the wait fails or
// a signal ends the program, so a comparison with 0 fails in those cases as well.
struct PeakRun
{
    int exitCode = -1;
    long peakKiB = 0; // the program's peak resident size
};

// Runs vtme-render with standard input and output from and to files, and
// takes its peak memory from the kernel's account of the finished child.
PeakRun RunForPeak(const QStringList &args, const QString &in, const QString &out)
{
    // The vector owns the bytes that argv points into, so it must outlive execv and must not
    // change once argv is filled. That is why one loop finishes it before the next takes the
    // pointers. data() gives writable memory, which execv's char * parameters ask for.
    std::vector<QByteArray> storage{QByteArray(VTME_RENDER)};
    for (const QString &arg : args) {
        storage.push_back(QFile::encodeName(arg));
    }
    std::vector<char *> argv;
    for (QByteArray &arg : storage) {
        argv.push_back(arg.data());
    }
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const QByteArray inName = QFile::encodeName(in);
    const QByteArray outName = QFile::encodeName(out);
    // Names and argument list are complete before the fork, so the child needs nothing but system
    // calls. It leaves through _exit, which runs no exit handlers and flushes no buffers copied
    // from the test process. Status 126 means that a redirection failed, 127 that the program
    // could not be started.
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open(inName.constData(), O_RDONLY);
        const int output = ::open(outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    PeakRun run;
    int status = 0;
    rusage usage = {};
    // The test for child > 0 must come first: after a failed fork the value is -1, and wait4 would
    // take that as "any child". WIFEXITED keeps out a program killed by a signal, which has no
    // exit status to read.
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        // Linux counts ru_maxrss in KiB, so no conversion is needed here and a limit of 64 MiB is
        // written as 64 * 1024.
        run.peakKiB = usage.ru_maxrss;
    }
    return run;
}

// The digest as coreutils' sha256sum computes it, an oracle apart from the
// library vtme-render uses; "<no sha256sum>" where it cannot be run.
QByteArray Sha256Hex(const QByteArray &bytes)
{
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {QStringLiteral("-b")});
    if (!sum.waitForStarted(30000)) {
        return "<no sha256sum>";
    }
    sum.write(bytes);
    // sha256sum reads until end of file. Without closing the channel it would wait for more, and
    // waitForFinished would run into its 60 seconds.
    sum.closeWriteChannel();
    if (!sum.waitForFinished(60000) || sum.exitCode() != 0) {
        return "<no sha256sum>";
    }
    // The output line is the digest, a separator and the file name. SHA-256 has 32 bytes, so the
    // first 64 hexadecimal digits are the digest alone. The fallback text has another length and
    // can match no real digest.
    return sum.readAllStandardOutput().left(64);
}

// The line --textconv prints in place of content it does not show. A size of 20 gives
// "[vtme-render: not a map, 20 bytes, SHA-256 <digest>]" and a newline. The size is that of the
// whole input, even where a head of the text comes before this line.
QByteArray StandIn(qint64 size, const QByteArray &hex)
{
    return "[vtme-render: not a map, " + QByteArray::number(size) + " bytes, SHA-256 " + hex +
           "]\n";
}

} // namespace

// Qt Test calls init and cleanup around each data row, so every row starts in an empty folder. A
// test plants its files through path(), starts the program with run() and compares output,
// messages, exit status and what is left on disk. A slot ending in _data supplies the rows that
// the slot of the same name takes with QFETCH.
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
    void c1ControlsAreEscaped_data();
    void c1ControlsAreEscaped();
    void validMapWithAHostileName();
    void textconvStandIns_data();
    void textconvStandIns();
    void textconvOfAHugeFileInBoundedMemory();
    void standardInputAndOutput();
    void fullStandardOutput();
    void outDirWith100Maps();
    void outDirRefusesClashingNames_data();
    void outDirRefusesClashingNames();
    void outDirGoesOnPastABadMap();
    void outDirReplacesTheNameItself_data();
    void outDirReplacesTheNameItself();
    void picturePathFollowsALink();
    void sameInodeOnAnotherFileSystem();
    void copyNamesTaken_data();
    void copyNamesTaken();
    void outDirPictureNotSynced();
    void outDirFolderOnlyWritable();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    // Absolute name inside the row's folder, for the test's own file access. The program is mostly
    // given relative names instead, because its messages repeat a name as it was typed.
    QString path(const QString &name) const { return mDir->filePath(name); }
    // The third argument makes the row's folder the working directory, so "good.map" on the
    // command line is the file written to path("good.map"). Tests that need another user, a system
    // call filter or a memory figure start the program themselves.
    RenderRun run(const QStringList &args, const QByteArray &input = {}) const
    {
        return RunRender(args, input, mDir->path());
    }

    // An optional, because the folder has to be made and removed once per data row while the test
    // object lives through all of them.
    std::optional<QTemporaryDir> mDir;
};

void TestRenderCli::init()
{
    // Links, fifos and folders planted by one row would make the same calls fail in the next, so
    // each row gets a folder of its own.
    mDir.emplace();
    QVERIFY(mDir->isValid());
}

void TestRenderCli::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with all it holds, also after a row that
    // failed halfway.
    mDir.reset();
}

// Every row of the reader's table is used, good and bad. Lines are counted from 1, which leaves 0
// free to mark an accepted file; its quote is left empty and is not looked at.
void TestRenderCli::verdictsOfTheReaderTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failingLine"); // 0: the reader accepts the file
    QTest::addColumn<QByteArray>("quoted");
    for (const GoodMapCase &good : GoodMapCases()) {
        QTest::newRow(good.name) << good.bytes << 0 << QByteArray();
    }
    for (const BadMapCase &bad : BadMapCases()) {
        QTest::newRow(bad.name) << bad.bytes << bad.failingLine << bad.quoted;
    }
}

// --check, --text and --textconv of every file of the reader's table, beside
// what the editor's reader makes of the same file.
void TestRenderCli::verdictsOfTheReaderTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failingLine);
    QFETCH(QByteArray, quoted);
    QVERIFY(WriteFile(path("case.map"), bytes));

    MapGrid read;
    // Holds a value only when ReadMapFile throws, so its presence is the editor's verdict. That
    // verdict must agree with the table before the command is run at all.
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
    // The table's quote includes its quotation marks, so only the fixed words are added.
    if (failingLine > 0) {
        QCOMPARE(*editorMessage, quoted + " is not a valid integer value");
    }

    // For --check a bad map is a result, not an error: the report goes to standard output without
    // the program's name, and standard error stays empty. Only the exit status tells a build that
    // something was wrong.
    const RenderRun check = run({"--check", "case.map"});
    QVERIFY(check.finished);
    QCOMPARE(check.out, failingLine > 0 ? reported : QByteArray("case.map: ok\n"));
    QCOMPARE(check.exitCode, failingLine > 0 ? 1 : 0);
    QCOMPARE(check.err, QByteArray());

    // Here the same report is an error: standard error gets it with "vtme-render: " in front, and
    // standard output must be empty so that no half-printed map is taken for a whole one.
    const RenderRun text = run({"--text", "case.map"});
    QVERIFY(text.finished);
    QCOMPARE(text.out, failingLine > 0 ? QByteArray() : TextOf(read));
    QCOMPARE(text.err, failingLine > 0 ? "vtme-render: " + reported : QByteArray());
    QCOMPARE(text.exitCode, failingLine > 0 ? 1 : 0);

    // For git: never a failure, and a file that is no map comes out as it is.
    const RenderRun conv = run({"--textconv", "case.map"});
    QVERIFY(conv.finished);
    QCOMPARE(conv.out, failingLine > 0 ? bytes : TextOf(read, true));
    QCOMPARE(conv.err, failingLine > 0 ? "vtme-render: " + reported : QByteArray());
    QCOMPARE(conv.exitCode, 0);
}

void TestRenderCli::checkManyInOneRun()
{
    QVERIFY(WriteFile(path("good.map"), MapBytes(PatternMap())));
    QVERIFY(WriteFile(path("short.map"), QByteArray(" 1  \r\n").repeated(16)));
    QVERIFY(QDir(mDir->path()).mkdir("folder.map"));

    const RenderRun mixed =
        run({"--check", "good.map", "short.map", "missing.map", "folder.map", "good.map"});
    QVERIFY(mixed.finished);
    // Results come in the order of the arguments, a map named twice is reported twice, and a bad
    // file does not stop the ones after it. A file that cannot be read at all has no line number
    // in its report.
    QCOMPARE(mixed.out, QByteArray("good.map: ok\n"
                                   "short.map:17: '' is not a valid integer value.\n"
                                   "missing.map: File not found.\n"
                                   "folder.map: File access denied.\n"
                                   "good.map: ok\n"));
    QCOMPARE(mixed.exitCode, 1);
    QCOMPARE(mixed.err, QByteArray());

    // The same file under a relative and an absolute name: each verdict shows the name as given,
    // not a normalized one.
    const RenderRun good = run({"--check", "good.map", path("good.map")});
    QCOMPARE(good.out, "good.map: ok\n" + path("good.map").toUtf8() + ": ok\n");
    QCOMPARE(good.exitCode, 0);
}

// The README's line for a build script, run by the shell as a build would.
void TestRenderCli::buildScriptLine()
{
    QVERIFY(QDir(mDir->path()).mkpath("maps/north"));
    QVERIFY(WriteFile(path("maps/a.map"), MapBytes(PatternMap(1))));
    QVERIFY(WriteFile(path("maps/north/b.map"), MapBytes(PatternMap(2))));
    // With "{} +" find hands many names to one run, and find itself exits with a non-zero status
    // when that run does. This is how a bad map reaches the build.
    const QString line = QStringLiteral("find maps -name '*.map' -exec \"%1\" --check {} +")
                             .arg(QStringLiteral(VTME_RENDER));
    const auto sh = [&] {
        QProcess process;
        process.setProcessEnvironment(NoDisplayEnvironment());
        process.setWorkingDirectory(mDir->path());
        process.start(QStringLiteral("/bin/sh"), {"-c", line});
        process.waitForFinished(60000);
        QByteArrayList lines = process.readAllStandardOutput().split('\n');
        // find promises no order, so the lines are sorted. The output ends in a newline, so split
        // leaves an empty last piece, which sorts to the front; that is the "|" at the start of
        // the expected texts.
        std::sort(lines.begin(), lines.end());
        return std::make_pair(process.exitCode(), lines.join('|'));
    };
    QCOMPARE(sh(), std::make_pair(0, QByteArray("|maps/a.map: ok|maps/north/b.map: ok")));
    QVERIFY(WriteFile(path("maps/north/c.map"), "1\n"));
    QCOMPARE(sh(), std::make_pair(1, QByteArray("|maps/a.map: ok|maps/north/b.map: ok|"
                                                "maps/north/c.map:2: '' is not a valid integer "
                                                "value.")));
}

// Status 1 stands for a file that could not be read, accepted or written, status 2 for a command
// line that is refused. The files named here are planted by badInput, which makes all of them for
// every row.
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
    // A missing file in an existing folder is "File not found", but a missing folder on the way is
    // "Invalid filename". Input and output names follow the same rule.
    QTest::newRow("folder of the map missing")
        << QStringList{"nowhere/a.map", "out.png"} << 1
        << QByteArray("vtme-render: nowhere/a.map: Invalid filename.\n");
    QTest::newRow("map is a folder") << QStringList{"folder", "out.png"} << 1
                                     << QByteArray("vtme-render: folder: File access denied.\n");
    QTest::newRow("map is a device") << QStringList{"/dev/null", "out.png"} << 1
                                     << QByteArray("vtme-render: /dev/null: File access denied.\n");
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
    // The blank after zz belongs to the value in bad.ini, so the quote in the message keeps it.
    QTest::newRow("settings with a bad color")
        << QStringList{"--settings", "bad.ini", "good.map", "out.png"} << 1
        << QByteArray("vtme-render: bad.ini: 'zz ' is not a valid integer value.\n");
    QTest::newRow("grid color not a number")
        << QStringList{"--grid", "--grid-color", "red", "good.map", "out.png"} << 2
        << usage("--grid-color: 'red' is not a valid integer value");
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold. The row also covers a value
    // joined to its option by "=".
    QTest::newRow("grid color too large")
        << QStringList{"--grid-color=4294967296", "good.map", "out.png"} << 2
        << usage("--grid-color: '4294967296' is not a valid integer value");
    QTest::newRow("grid color without value") << QStringList{"good.map", "out.png", "--grid-color"}
                                              << 2 << usage("option '--grid-color' needs a value");
    // 0 and 9 lie just outside the range 1 to 8. "-1" must be taken as the option's value and not
    // as another option, an empty argument is still a value, and "$2" shows that the hexadecimal
    // form --grid-color takes is refused here.
    for (const char *scale : {"0", "9", "-1", "2x", "1.5", "", "$2"}) {
        QTest::newRow(qPrintable(QStringLiteral("scale '%1'").arg(scale)))
            << QStringList{"--scale", scale, "good.map", "out.png"} << 2
            << usage(QByteArray("--scale: '") + scale + "' is not a whole number from 1 to 8");
    }
    QTest::newRow("unknown option")
        << QStringList{"--color", "good.map", "out.png"} << 2 << usage("unknown option '--color'");
    // What the user typed comes back with its control bytes escaped, as a
    // file name (from a glob) can put escape sequences into it.
    QTest::newRow("unknown option with control bytes")
        << QStringList{"--\x1b]0;x\x07", "good.map", "out.png"} << 2
        << usage("unknown option '--\\x1b]0;x\\x07'");
    QTest::newRow("grid color with control bytes")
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
    // A rejected map leaves --textconv at status 0, but here there is no content to show, so the
    // run fails.
    QTest::newRow("--textconv of a missing file")
        << QStringList{"--textconv", "missing.map"} << 1
        << QByteArray("vtme-render: missing.map: File not found.\n");
    // getopt_long's rules: unique abbreviations, "--" ends the options, the
    // first error wins over a later --help.
    QTest::newRow("abbreviated option") << QStringList{"--sc", "0", "good.map", "out.png"} << 2
                                        << usage("--scale: '0' is not a whole number from 1 to 8");
    // "--te" begins both --text and --textconv. "--text" in full is not ambiguous although
    // --textconv starts with it, because an exact name wins over a longer one.
    QTest::newRow("ambiguous abbreviation")
        << QStringList{"--te", "good.map"} << 2 << usage("option '--te' is ambiguous");
    QTest::newRow("unknown short option")
        << QStringList{"-x", "good.map", "out.png"} << 2 << usage("unknown option '-x'");
    QTest::newRow("error before --help")
        << QStringList{"--shade", "--help"} << 2 << usage("unknown option '--shade'");
    // After "--" the word "--grid" is the map's name, so the run gets as far as looking for that
    // file and ends with status 1 instead of a usage error.
    QTest::newRow("-- ends the options") << QStringList{"--", "--grid", "out.png"} << 1
                                         << QByteArray("vtme-render: --grid: File not found.\n");
    // No picture over an input: by device and inode, links followed, or by a map's name.
    const QByteArray mapName = ": to draw several maps, use --out-dir DIR";
    QTest::newRow("picture named like a map")
        << QStringList{"good.map", "second.map"} << 2
        << QByteArray("vtme-render: 'second.map' is a map's name, not a picture's" + mapName +
                      "\n");
    // No file of this name exists, so device and inode cannot be what refuses it: the ending alone
    // does, in any mix of capitals.
    QTest::newRow("new picture named like a map, any case")
        << QStringList{"good.map", "new.MaP"} << 2
        << QByteArray("vtme-render: 'new.MaP' is a map's name, not a picture's" + mapName + "\n");
    QTest::newRow("picture is the map through a link")
        << QStringList{"good.map", "link.png"} << 2
        << QByteArray("vtme-render: 'good.map' and 'link.png' are the same file\n");
    QTest::newRow("picture is the map through a hard link")
        << QStringList{"good.map", "hard.png"} << 2
        << QByteArray("vtme-render: 'good.map' and 'hard.png' are the same file\n");
    // bad.ini would be rejected for its color if it were read. Expecting this message shows that
    // the names are compared before the settings are parsed.
    QTest::newRow("picture is the settings file")
        << QStringList{"--settings", "bad.ini", "good.map", "ini.png"} << 2
        << QByteArray("vtme-render: 'bad.ini' and 'ini.png' are the same file\n");
    QTest::newRow("--diff picture is NEW")
        << QStringList{"--diff", "second.map", "good.map", "hard.png"} << 2
        << QByteArray("vtme-render: 'good.map' and 'hard.png' are the same file\n");
    // The picture is both the NEW map itself and named like a map. Both refusals would fit; the
    // one about the name is expected.
    QTest::newRow("--diff picture named like a map")
        << QStringList{"--diff", "second.map", "good.map", "good.map"} << 2
        << QByteArray("vtme-render: 'good.map' is a map's name, not a picture's" + mapName + "\n");
    // good.map would be drawn to ./good.png, which badInput plants as a link to good.map. The
    // refusal covers the whole run: second.png must not appear either, which the folder listing in
    // badInput checks.
    QTest::newRow("--out-dir picture is a map")
        << QStringList{"--out-dir", ".", "second.map", "good.map"} << 2
        << QByteArray("vtme-render: 'good.map' and './good.png' are the same file\n");
    QTest::newRow("--grid with a value") << QStringList{"--grid=yes", "good.map", "out.png"} << 2
                                         << usage("option '--grid' takes no value");
}

// The same-file refusal compares device and inode: a map and a picture with
// the same inode number on two file systems (the first file of each of two
// fresh tmpfs) are two files, and the picture is drawn.
void TestRenderCli::sameInodeOnAnotherFileSystem()
{
    // Both mount points are made in the row's folder before any mounting, and only absolute names
    // are used from here on, so the working directory does not matter.
    const std::string one = QFile::encodeName(path("one")).toStdString();
    const std::string two = QFile::encodeName(path("two")).toStdString();
    QCOMPARE(::mkdir(one.c_str(), 0755), 0);
    QCOMPARE(::mkdir(two.c_str(), 0755), 0);
    const QByteArray map = MapBytes(PatternMap());
    // The steps that need the private mounts run in here and report by a returned string, which is
    // judged after RunInChild is done.
    const std::string result = RunInChild([&]() -> std::string {
        // The order matters. unshare gives the process its own mount table, and marking everything
        // private from "/" down keeps new mounts from spreading back to the system's table; only
        // then are the two tmpfs mounted. Each step needs privileges, and the first one refused
        // turns the test into a skip.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("vtme-one", one.c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::mount("vtme-two", two.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return "skip";
        }
        const std::string mapPath = one + "/a.map";
        const std::string png = two + "/a.png";
        WriteFile(QFile::decodeName(mapPath.c_str()), map);
        WriteFile(QFile::decodeName(png.c_str()), "old picture");
        struct stat a = {};
        struct stat b = {};
        // Equal inode numbers are what the test depends on, so they are checked and not assumed.
        // Without them the run would succeed and prove nothing; this text makes the final
        // comparison fail instead.
        if (::stat(mapPath.c_str(), &a) != 0 || ::stat(png.c_str(), &b) != 0 ||
            a.st_ino != b.st_ino || a.st_dev == b.st_dev) {
            return "no two files of one inode number on two file systems";
        }
        const RenderRun run =
            RunRender({QFile::decodeName(mapPath.c_str()), QFile::decodeName(png.c_str())});
        QImage picture;
        // The file held plain text before the run. If it still does, loading fails, the image
        // stays empty and its size is not 832 by 608, which is 26 by 19 tiles of 32 pixels.
        picture.load(QFile::decodeName(png.c_str()), "png");
        return std::to_string(run.exitCode) + "|" + run.err.toStdString() + "|" +
               (picture.size() == QSize(832, 608) ? "drawn" : "not drawn");
    });
    // QSKIP returns from the function it stands in, so it has to be out here and not in the
    // lambda, which must return a string.
    if (result == "skip") {
        QSKIP("needs a private mount namespace with two tmpfs (unshare -m, as root); this "
              "machine refuses it");
    }
    QCOMPARE(QByteArray::fromStdString(result), QByteArray("0||drawn"));
}

void TestRenderCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);

    QVERIFY(WriteFile(path("good.map"), MapBytes(PatternMap())));
    QByteArray bad;
    for (int k = 1; k <= CellCount; ++k) {
        bad += k == 30 ? " abc  \r\n" : " 1  \r\n";
    }
    QVERIFY(WriteFile(path("bad.map"), bad));
    QVERIFY(WriteFile(path("bad.ini"), "grid=true\r\ngridcolor=zz \r\n"));
    QVERIFY(WriteFile(path("second.map"), MapBytes(PatternMap(1))));
    // The target is relative and is resolved from the folder the link lies in, whatever the
    // working directory of the test process is.
    QVERIFY(QFile::link("good.map", path("link.png")));
    QVERIFY(QFile::link("good.map", path("good.png")));
    QVERIFY(QFile::link("bad.ini", path("ini.png")));
    // QFile::link makes symbolic links on Unix. A second name for the same inode needs the system
    // call itself.
    QCOMPARE(::link(QFile::encodeName(path("good.map")).constData(),
                    QFile::encodeName(path("hard.png")).constData()),
             0);
    QVERIFY(QDir(mDir->path()).mkdir("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
    // A picture from before: a failed run must leave it as it was.
    QVERIFY(WriteFile(path("out.png"), "old picture"));
    // Taken after everything is planted and just before the run, so any difference later is the
    // program's doing. QDir::System is needed to list the fifo.
    const QStringList before =
        QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QCOMPARE(result.err, message);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(ReadFile(path("out.png")), QByteArray("old picture"));
    // good.map has several other names in this folder. A picture written through one of them would
    // show up here as changed content, even if the listing stayed the same.
    QCOMPARE(ReadFile(path("good.map")), MapBytes(PatternMap()));
    QCOMPARE(ReadFile(path("second.map")), MapBytes(PatternMap(1)));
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
    // Standard input is read outside the two file readers, and the message then has neither a file
    // name nor a full stop.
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
    // 600 KiB of x against the 128 KiB at which allocations start to fail, so holding this line in
    // one piece needs an allocation that is refused. The valid line before it in long.map lets
    // reading get under way first.
    const QByteArray longLine = QByteArray(600 * 1024, 'x') + "\r\n";
    QVERIFY(WriteFile(path("long.map"), " 5  \r\n" + longLine));
    QVERIFY(WriteFile(path("long.ini"), "grid=false\r\ngridcolor=" + longLine));
    QVERIFY(WriteFile(path("good.map"), MapBytes(PatternMap())));

    // The loader reads LD_PRELOAD when a program starts, so setting it here changes nothing in the
    // running test process, only in the children it starts. Both variables are removed before the
    // first check, as a failed check returns at once and would leave them set for later tests.
    qputenv("LD_PRELOAD", VTME_FAILNEW);
    qputenv("VTME_FAIL_NEW_FROM", QByteArray::number(128 * 1024));
    const RenderRun result = run(args, " 5  \r\n" + longLine);
    qunsetenv("LD_PRELOAD");
    qunsetenv("VTME_FAIL_NEW_FROM");
    QVERIFY(result.finished);
    // The expected texts are shorter than 200 bytes, so extra output still makes the comparison
    // fail, but a failure does not print a 600 KiB line.
    QCOMPARE(result.out.left(200), out);
    QCOMPARE(result.err.left(200), err);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFileInfo::exists(path("out.png")));
}

void TestRenderCli::unreadableMap()
{
    // Root may read a file whatever its mode, so the denial can only be seen by running the
    // program as another user.
    if (::geteuid() != 0) {
        QSKIP("needs root to run the program as user 65534");
    }
    // Under /tmp, which user 65534 can reach; the map itself only root may read.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vtme-render-XXXXXX"));
    QVERIFY(dir.isValid());
    // QTemporaryDir makes the folder for its owner alone. Without the rights for others, user
    // 65534 could not even reach the map, and the denial would come from the folder instead of the
    // file.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther | QFileDevice::WriteOther));
    const QString map = dir.filePath(QStringLiteral("secret.map"));
    QVERIFY(WriteFile(map, MapBytes(PatternMap())));
    QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner));

    QProcess process;
    process.setProcessEnvironment(NoDisplayEnvironment());
    // --clear-groups drops root's supplementary groups, which could otherwise still grant access.
    // After the map comes "--" and then "-", so standard input is the second map.
    process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              VTME_RENDER, "--check", map, "--", "-"});
    QVERIFY(process.waitForStarted());
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    // These are the statuses for a command that could not be run. The build folder may be closed
    // to user 65534, which says nothing about the program.
    if (process.exitCode() == 127 || process.exitCode() == 126) {
        QSKIP("user 65534 cannot start the built program here");
    }
    QCOMPARE(process.readAllStandardOutput(),
             map.toUtf8() + ": File access denied.\n-:1: '' is not a valid integer value.\n");
    QCOMPARE(process.exitCode(), 1);

    // --textconv never fails a diff over a map it rejects, but one it cannot read fails.
    QProcess conv;
    conv.setProcessEnvironment(NoDisplayEnvironment());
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
    // The space between the bell and DEL is an ordinary character and must come through as it is,
    // while the bytes on both sides are escaped.
    QByteArray bytes = "x\x1b]0;owned\x07 \x7f\r\n";
    QVERIFY(WriteFile(path(QFile::decodeName(name)), bytes));

    const RenderRun check = run({"--check", QFile::decodeName(name)});
    // One control byte becomes four visible characters: 0x1b is written as a backslash, x, 1 and
    // b. The "[2J" after it is printable and stays. Name and quoted line are treated alike.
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

void TestRenderCli::c1ControlsAreEscaped_data()
{
    QTest::addColumn<QByteArray>("line"); // line 1 of a rejected map
    QTest::addColumn<QByteArray>("shown");
    // The literal is split after \x9b because a hexadecimal escape takes every hexadecimal digit
    // that follows: "\x9b2J" would be read as the single value 0x9b2.
    QTest::newRow("raw CSI byte") << QByteArray("x\x9b"
                                                "2J")
                                  << QByteArray("x\\x9b2J");
    QTest::newRow("every raw C1 byte") << QByteArray("\x80\x9f") << QByteArray("\\x80\\x9f");
    // In UTF-8 this control character is two bytes, and both are escaped, not just the one in the
    // C1 range.
    QTest::newRow("U+009B in UTF-8") << QByteArray("x\xc2\x9b"
                                                   "2J")
                                     << QByteArray("x\\xc2\\x9b2J");
    QTest::newRow("U+0080 and U+0085")
        << QByteArray("\xc2\x80\xc2\x85") << QByteArray("\\xc2\\x80\\xc2\\x85");
    // Characters whose later bytes lie in 0x80 to 0x9f are text, not controls.
    QTest::newRow("U+00A0, e acute, U+00DB, euro sign")
        << QByteArray("\xc2\xa0\xc3\xa9\xc3\x9b\xe2\x82\xac")
        << QByteArray("\xc2\xa0\xc3\xa9\xc3\x9b\xe2\x82\xac");
    // The second and third bytes, 0x9f and 0x97, lie in the C1 range, but they are part of a valid
    // character and must not be touched.
    QTest::newRow("four-byte character")
        << QByteArray("\xf0\x9f\x97\xba") << QByteArray("\xf0\x9f\x97\xba");
    // In this row and the three after it the bytes form no valid character, so each is judged
    // alone: those from 0x80 to 0x9f are escaped, the others pass. In the surrogate ED A0 80, for
    // example, only the 80 changes.
    QTest::newRow("overlong CSI") << QByteArray("\xc0\x9b") << QByteArray("\xc0\\x9b");
    QTest::newRow("cut short") << QByteArray("\xe2\x82") << QByteArray("\xe2\\x82");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\xed\xa0\\x80");
    QTest::newRow("Latin-1 text") << QByteArray("caf\xe9 \x85") << QByteArray("caf\xe9 \\x85");
}

// C1 controls in a rejected line and in the file's name, in --check's output
// and in the messages of the other modes.
void TestRenderCli::c1ControlsAreEscaped()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, shown);
    // Arguments pass through QString, so the name holds only valid UTF-8.
    const QByteArray name = "m\xc2\x9b"
                            "1m.map";
    QVERIFY(WriteFile(path(QFile::decodeName(name)), line + "\r\n"));
    const QString map = QFile::decodeName(name);
    // One text serves all modes: --check prints it as it is, the others put "vtme-render: " in
    // front.
    const QByteArray message =
        "m\\xc2\\x9b1m.map:1: '" + shown + "' is not a valid integer value.\n";

    const RenderRun check = run({"--check", map});
    QCOMPARE(check.out, message);
    QCOMPARE(check.exitCode, 1);
    QCOMPARE(run({"--text", map}).err, "vtme-render: " + message);
    QCOMPARE(run({"--textconv", map}).err, "vtme-render: " + message);
    QVERIFY(WriteFile(path("good.map"), MapBytes(PatternMap())));
    const RenderRun diff = run({"--diff", "good.map", map});
    QCOMPARE(diff.err, "vtme-render: " + message);
    // A map that --diff cannot use gives status 2, where --check and --text give 1.
    QCOMPARE(diff.exitCode, 2);
}

// A map the editor opens, whose name would drive a terminal: its ok line too.
void TestRenderCli::validMapWithAHostileName()
{
    const QByteArray name = "two\nlines\x1b[31m\xc2\x9b.map";
    QVERIFY(WriteFile(path(QFile::decodeName(name)), MapBytes(PatternMap())));
    const RenderRun check = run({"--check", QFile::decodeName(name)});
    // The line feed in the name is escaped too, so one map still gives one line of output and a
    // name cannot pass for a second verdict.
    QCOMPARE(check.out, QByteArray("two\\x0alines\\x1b[31m\\xc2\\x9b.map: ok\n"));
    QCOMPARE(check.exitCode, 0);
}

void TestRenderCli::textconvStandIns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromStdin");
    QTest::addColumn<QByteArray>("expected");

    // Text lines of 100 bytes: the 64 KiB head ends inside one.
    QByteArray line(99, 'a');
    line += '\n';
    // 8 MiB is 8,388,608 bytes: 83,886 lines of 100 bytes and 8 more. This is exactly the limit,
    // and a text of this size is still shown whole.
    const QByteArray eight =
        line.repeated(8 * 1024 * 1024 / 100) + QByteArray(8 * 1024 * 1024 % 100, 'b');
    QTest::newRow("text of 8 MiB, unchanged") << eight << false << eight;
    const QByteArray more = eight + "c";
    QTest::newRow("text over 8 MiB: its head and a stand-in")
        << more << false << more.left(64 * 1024) + '\n' + StandIn(more.size(), Sha256Hex(more));
    const QByteArray lines64 = (QByteArray(63, 'd') + '\n').repeated(140625); // 9,000,000 bytes
    // Here 64 KiB is exactly 1024 lines of 64 bytes. The head already ends in a newline and no
    // second one may follow.
    QTest::newRow("text over 8 MiB, head ends a line")
        << lines64 << false << lines64.left(64 * 1024) + StandIn(9000000, Sha256Hex(lines64));
    // Binary files of the sizes where SHA-256's padding changes.
    for (const int size : {1, 55, 56, 63, 64, 65, 119, 120, 4097}) {
        // SHA-256 appends one byte and an 8-byte length to the data. 55 bytes still fit a 64-byte
        // block with them, 56 need another block, and 119 and 120 do the same one block later.
        QByteArray binary(size, 'x');
        // The NUL byte makes the content binary, so no head is shown. For size 1 the index is 0
        // and the NUL is the whole file.
        binary[size / 2] = '\0';
        QTest::newRow(qPrintable(QStringLiteral("binary of %1 bytes").arg(size)))
            << binary << false << StandIn(size, Sha256Hex(binary));
    }
    // The literal contains NUL bytes, so its length is given; without it the array would end at
    // the first of them.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\3@", 20);
    QTest::newRow("binary from standard input") << png << true << StandIn(20, Sha256Hex(png));
    QTest::newRow("empty file, unchanged") << QByteArray() << false << QByteArray();
}

// A file that is no map: unchanged while it is small text, else a stand-in
// (its head when text, then its size and SHA-256, as sha256sum gives it), in
// bounded memory, exit status 0.
void TestRenderCli::textconvStandIns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromStdin);
    QFETCH(QByteArray, expected);
    QVERIFY(WriteFile(path("file.map"), bytes));

    // The file is standard input in every row, but it is read from there only when the operand is
    // "-". The output goes to a file, as some of it is over 8 MB.
    const PeakRun result = RunForPeak({"--textconv", fromStdin ? "-" : path("file.map")},
                                      path("file.map"), path("out"));
    QCOMPARE(result.exitCode, 0);
    const QByteArray out = ReadFile(path("out"));
    // The size is compared first because it prints well. The bytes are compared with QVERIFY, so
    // that a mismatch does not dump megabytes into the log.
    QCOMPARE(out.size(), expected.size());
    QVERIFY(out == expected);
}

// The stand-in of a 1 GB sparse file, streamed: the peak stays far below the file.
void TestRenderCli::textconvOfAHugeFileInBoundedMemory()
{
    QFile huge(path("huge.map"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Growing an empty file writes no data: the gigabyte takes hardly any disk space and reads
    // back as NUL bytes, which makes it binary. The cast to qint64 comes before the shift so that
    // the size is computed in 64 bits.
    QVERIFY(huge.resize(qint64(1) << 30));
    huge.close();
    const PeakRun result =
        RunForPeak({"--textconv", path("huge.map")}, QStringLiteral("/dev/null"), path("out"));
    QCOMPARE(result.exitCode, 0);
    // sha256sum of 1 GiB of NUL bytes.
    QCOMPARE(ReadFile(path("out")),
             StandIn(qint64(1) << 30,
                     "49bc20df15e412a64472421e13fe86ff1c5165e18b2afccf160d4dc19fe68a14"));
#ifdef __SANITIZE_ADDRESS__
    // The skip stands after the comparison of the output, so that part is checked in this build as
    // well.
    QSKIP("the address sanitizer's shadow memory and quarantine make the peak meaningless: "
          "only the stand-in was checked");
#endif
    // 64 MiB is a sixteenth of the file. A program that held the whole input in memory could not
    // stay below it.
    QVERIFY2(result.peakKiB <= 64 * 1024, qPrintable(QString::number(result.peakKiB)));
}

void TestRenderCli::standardInputAndOutput()
{
    const MapGrid map = PatternMap(3);
    QVERIFY(WriteFile(path("a.map"), MapBytes(map)));
    // This color has its top bit set, so it is larger than the largest signed 32-bit number and
    // still has to be accepted.
    const QStringList grid{"--grid", "--grid-color", "$80000010", "--scale", "2"};

    const RenderRun fromFile = run(grid + QStringList{"a.map", "a.png"});
    QCOMPARE(fromFile.exitCode, 0);
    // The same options as the run before, but through pipes. The picture must be equal byte for
    // byte, so nothing else may get into standard output.
    const RenderRun piped = run(grid + QStringList{"-", "-"}, MapBytes(map));
    QVERIFY(piped.finished);
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.err, QByteArray());
    QCOMPARE(piped.out, ReadFile(path("a.png")));
    QCOMPARE(DecodePng(piped.out).size(), QSize(2 * MapWidth, 2 * MapHeight));
    // A file to standard output, standard input to a file.
    QCOMPARE(run(grid + QStringList{"a.map", "-"}).out, piped.out);
    QCOMPARE(run(grid + QStringList{"-", "b.png"}, MapBytes(map)).exitCode, 0);
    QCOMPARE(ReadFile(path("b.png")), piped.out);

    QCOMPARE(run({"--check", "-"}, MapBytes(map)).out, QByteArray("-: ok\n"));
    // Standard input stands first among the maps. Its bad third line is reported under the name
    // "-", and a.map after it is still checked.
    const RenderRun badIn = run({"--check", "-", "a.map"}, "1\n2\nthree\n");
    QCOMPARE(badIn.out, QByteArray("-:3: 'three' is not a valid integer value.\na.map: ok\n"));
    QCOMPARE(badIn.exitCode, 1);
    QCOMPARE(run({"--text", "-"}, MapBytes(map)).out, TextOf(map));
    // A pipe cannot be read a second time, yet the text must come out in full after the map reader
    // has rejected it.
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
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
        QSKIP("no /dev/full on this machine");
    }
    QVERIFY(WriteFile(path("a.map"), MapBytes(PatternMap())));
    for (const QStringList &args : {QStringList{"a.map", "-"}, QStringList{"--text", "a.map"},
                                    QStringList{"--check", "a.map"}}) {
        // Each write to /dev/full fails as on a full disk, with error number 28 on Linux. Picture,
        // text and verdict must all notice it and fail, although the map itself is good.
        const RenderRun result = RunRender(args, {}, mDir->path(), QStringLiteral("/dev/full"));
        QVERIFY(result.finished);
        QCOMPARE(result.err, QByteArray("vtme-render: standard output: I/O error 28.\n"));
        QCOMPARE(result.exitCode, 1);
    }
}

void TestRenderCli::outDirWith100Maps()
{
    QStringList args{"--out-dir", "pictures", "--grid", "--grid-color", "255"};
    for (int i = 0; i < 100; ++i) {
        // The number is padded to three digits, m000 to m099, so that the order of the names is
        // the order of the loop. The later listing is sorted by name and relies on it.
        const QString name = QStringLiteral("maps/m%1.map").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(QDir(mDir->path()).mkpath("maps"));
        QVERIFY(WriteFile(path(name), MapBytes(PatternMap(i))));
        args << name;
    }
    // A name without .map keeps its whole name.
    QVERIFY(WriteFile(path("plain"), MapBytes(PatternMap(500))));
    args << "plain";

    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QStringList expected;
    for (int i = 0; i < 100; ++i) {
        expected << QStringLiteral("m%1.png").arg(i, 3, 10, QLatin1Char('0'));
    }
    expected << "plain.png";
    // The folder was made, and holds the pictures and nothing else.
    QCOMPARE(QDir(path("pictures"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expected);

    const TileSet tiles;
    // The defaults with the grid set as on the command line, so that the pictures drawn here and
    // by the program can be compared pixel by pixel.
    render::PictureOptions options;
    options.grid = true;
    options.gridColor = 255;
    for (int i = 0; i < 100; ++i) {
        const QImage picture = LoadPng(path("pictures/" + expected[i]));
        // Each file is compared with the pattern of its own index, which ties the content to the
        // name and not only to the number of files.
        QVERIFY2(picture == render::RenderPicture(PatternMap(i), options, tiles),
                 qPrintable(expected[i]));
    }
    QVERIFY(LoadPng(path("pictures/plain.png")) ==
            render::RenderPicture(PatternMap(500), options, tiles));
}

void TestRenderCli::outDirRefusesClashingNames_data()
{
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<QByteArray>("message");
    // The picture's name is made from the last part of the map's path, so maps from different
    // folders can meet in one picture.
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
    // All three files exist and are valid in every row, so the only thing left to refuse is the
    // choice of names.
    for (const char *name : {"a.map", "sub/a.map", "sub/a"}) {
        QVERIFY(WriteFile(path(name), MapBytes(PatternMap())));
    }

    // Standard input is given a good map as well: in the row that uses it, it is refused for
    // having no name and not for its content.
    const RenderRun result =
        run(QStringList{"--out-dir", "pictures"} + maps, MapBytes(PatternMap()));
    QCOMPARE(result.err, "vtme-render: " + message + '\n');
    QCOMPARE(result.exitCode, 2);
    // Nothing written, not even the folder.
    QVERIFY(!QFileInfo::exists(path("pictures")));
}

void TestRenderCli::outDirGoesOnPastABadMap()
{
    QVERIFY(QDir(mDir->path()).mkdir("pictures"));
    QVERIFY(WriteFile(path("first.map"), MapBytes(PatternMap(1))));
    QVERIFY(WriteFile(path("broken.map"), "1\n"));
    QVERIFY(WriteFile(path("last.map"), MapBytes(PatternMap(2))));
    QVERIFY(WriteFile(path("pictures/broken.png"), "old picture"));

    const RenderRun result =
        run({"--out-dir=pictures", "first.map", "broken.map", "missing.map", "last.map"});
    // One message for each bad map, in the order of the arguments. last.map comes after both and
    // must still be drawn.
    QCOMPARE(result.err, QByteArray("vtme-render: broken.map:2: '' is not a valid integer value.\n"
                                    "vtme-render: missing.map: File not found.\n"));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QDir(path("pictures")).entryList(QDir::Files, QDir::Name),
             (QStringList{"broken.png", "first.png", "last.png"}));
    // A rejected map does not touch the picture that an earlier run left under its name.
    QCOMPARE(ReadFile(path("pictures/broken.png")), QByteArray("old picture"));
    const TileSet tiles;
    QVERIFY(LoadPng(path("pictures/last.png")) == render::RenderPicture(PatternMap(2), {}, tiles));

    // An out folder that cannot be made: nothing is drawn.
    const RenderRun noFolder = run({"--out-dir", "no/such/folder", "first.map"});
    // A missing out folder is made when its parent exists, as in outDirWith100Maps, but not a
    // whole path of missing folders.
    QCOMPARE(noFolder.err, QByteArray("vtme-render: no/such/folder: Invalid filename.\n"));
    QCOMPARE(noFolder.exitCode, 1);
}

void TestRenderCli::outDirReplacesTheNameItself_data()
{
    QTest::addColumn<QString>("planted"); // what pictures/island.png is before the run
    QTest::newRow("nothing") << "";
    QTest::newRow("an old picture, mode 0600") << "old";
    QTest::newRow("a link to a file outside") << "link";
    QTest::newRow("a dangling link") << "dangling";
    QTest::newRow("a hard link of a file outside") << "hard";
    QTest::newRow("a folder") << "folder";
}

// As another user could leave the out folder: whatever holds the picture's name
// is replaced, what a link leads to is never written, nothing else is left.
void TestRenderCli::outDirReplacesTheNameItself()
{
    QFETCH(QString, planted);
    QVERIFY(QDir(mDir->path()).mkdir("pictures"));
    QVERIFY(WriteFile(path("island.map"), MapBytes(PatternMap(4))));
    // Stands for a file outside the out folder. The link rows point at it, and its content must be
    // the same after the run.
    QVERIFY(WriteFile(path("notes.txt"), "the victim's notes\n"));
    const QString target = path("pictures/island.png");
    const QByteArray name = QFile::encodeName(target);
    if (planted == "old") {
        QVERIFY(WriteFile(target, "old picture"));
        QCOMPARE(::chmod(name.constData(), 0600), 0);
    } else if (planted == "link") {
        QVERIFY(QFile::link(path("notes.txt"), target));
    } else if (planted == "dangling") {
        QVERIFY(QFile::link(path("gone.txt"), target));
    } else if (planted == "hard") {
        QCOMPARE(::link(QFile::encodeName(path("notes.txt")).constData(), name.constData()), 0);
    } else if (planted == "folder") {
        QVERIFY(QDir(mDir->path()).mkdir("pictures/island.png"));
    }
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 a new picture is expected to have mode 0666 & ~022, which is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);

    const RenderRun result = run({"--out-dir", "pictures", "island.map"});
    QVERIFY(result.finished);
    QCOMPARE(ReadFile(path("notes.txt")), QByteArray("the victim's notes\n"));
    // Writing through the dangling link would have created this file.
    QVERIFY(!QFileInfo::exists(path("gone.txt")));
    QCOMPARE(QDir(path("pictures"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"island.png"});
    // A file cannot take the place of a folder. This row expects an error and an untouched folder,
    // and leaves before the checks for a new picture.
    if (planted == "folder") {
        QCOMPARE(result.err, QByteArray("vtme-render: pictures/island.png: File access denied.\n"));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(QFileInfo(target).isDir());
        return;
    }
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    struct stat st = {};
    // lstat looks at the name itself. stat would follow a link that was left in place and report
    // the regular file behind it.
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    // In the hard link row the name shared an inode with notes.txt. A count of 1 shows that the
    // picture is a new file and was not written into the old one.
    QCOMPARE(st.st_nlink, nlink_t(1));
    // The user's own picture keeps its rights; a new file has a plain create's.
    QCOMPARE(st.st_mode & 07777, planted == "old" ? mode_t(0600) : 0666 & ~mask);
    QVERIFY(LoadPng(target) == render::RenderPicture(PatternMap(4), {}, TileSet()));
}

// MAP PNG writes as maps are written: a link the user names is followed.
void TestRenderCli::picturePathFollowsALink()
{
    QVERIFY(WriteFile(path("island.map"), MapBytes(PatternMap(5))));
    QVERIFY(QDir(mDir->path()).mkdir("real"));
    QVERIFY(WriteFile(path("real/island.png"), "old picture"));
    QVERIFY(QFile::link(path("real/island.png"), path("island.png")));
    const RenderRun result = run({"island.map", "island.png"});
    QCOMPARE(result.exitCode, 0);
    // With MAP PNG the link must survive and the picture must be in the file it leads to.
    // --out-dir does the opposite and replaces the link.
    QVERIFY(QFileInfo(path("island.png")).isSymLink());
    QVERIFY(LoadPng(path("real/island.png")) ==
            render::RenderPicture(PatternMap(5), {}, TileSet()));
}

void TestRenderCli::copyNamesTaken_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("a picture") << QStringList{"a.map", "out.png"} << "out.png"
                               << QByteArray("picture");
    QTest::newRow("a Tiled map") << QStringList{"--export", "tmx", "a.map", "out.tmx"} << "out.tmx"
                                 << QByteArray("Tiled map");
}

// A hard-linked output is written in place behind a copy; with every name for
// the copy taken, nothing is written, and the message says what was not copied.
void TestRenderCli::copyNamesTaken()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QByteArray, kind);
    QVERIFY(WriteFile(path("a.map"), MapBytes(PatternMap(2))));
    QVERIFY(WriteFile(path(out), "old"));
    // The second name raises the file's link count to 2. That is what makes the program write in
    // place and want a copy first.
    QCOMPARE(::link(QFile::encodeName(path(out)).constData(),
                    QFile::encodeName(path("link")).constData()),
             0);
    // Every name BackupName can give is taken, numbers 1 to BackupNameCount. The message names the
    // first and counts the other 99.
    for (int number = 1; number <= BackupNameCount; ++number) {
        QVERIFY(WriteFile(path(QString::fromStdString(BackupName(out.toStdString(), number))),
                          "taken"));
    }
    const RenderRun result = run(args);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, "vtme-render: " + out.toUtf8() + ": No free name for a copy of the " +
                             kind + ": " + out.toUtf8() + ".vtme-backup and 99 more are taken.\n");
    // Without a copy the old content could be lost in a failed write, so the output must not have
    // been opened for writing at all.
    QCOMPARE(ReadFile(path(out)), QByteArray("old"));
}

// A picture whose sync fails never replaces the old one, and leaves nothing behind.
void TestRenderCli::outDirPictureNotSynced()
{
    QVERIFY(QDir(mDir->path()).mkdir("pictures"));
    QVERIFY(WriteFile(path("island.map"), MapBytes(PatternMap(4))));
    QVERIFY(WriteFile(path("pictures/island.png"), "old picture"));
    // Encoded before the fork, like the names in RunForPeak, so that the child has only system
    // calls left to make.
    const QByteArray dir = QFile::encodeName(mDir->path());
    const QByteArray err = QFile::encodeName(path("err"));
    const pid_t child = ::fork();
    if (child == 0) {
        const int errFd = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd < 0 || ::dup2(errFd, 2) < 0 || ::chdir(dir.constData()) != 0) {
            ::_exit(126);
        }
        // The filter has to be set between fork and exec: it stays in force across execv and
        // leaves the test process alone. The status 125 is kept for this step, so that a system
        // that refuses filters leads to a skip and not to a failure.
        if (!FailEveryFsync()) {
            ::_exit(125);
        }
        char *argv[] = {const_cast<char *>(VTME_RENDER), const_cast<char *>("--out-dir"),
                        const_cast<char *>("pictures"), const_cast<char *>("island.map"), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 125) {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    // Error number 5 is EIO on Linux. The message names the picture and not a temporary file.
    QCOMPARE(ReadFile(path("err")), QByteArray("vtme-render: pictures/island.png: I/O error 5.\n"));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(ReadFile(path("pictures/island.png")), QByteArray("old picture"));
    // The listing includes hidden files, so a temporary file left beside the picture would be
    // seen.
    QCOMPARE(QDir(path("pictures"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"island.png"});
}

// A drop folder its user may write into and search but not list still takes
// pictures (the folder cannot be synced then).
void TestRenderCli::outDirFolderOnlyWritable()
{
    if (::geteuid() != 0) {
        QSKIP("needs root to run the program as user 65534");
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vtme-render-XXXXXX"));
    QVERIFY(dir.isValid());
    // QTemporaryDir makes the folder for root alone; user 65534 needs to search it to reach both
    // the map and the drop folder.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString map = dir.filePath(QStringLiteral("island.map"));
    QVERIFY(WriteFile(map, MapBytes(PatternMap(6))));
    const QString drop = dir.filePath(QStringLiteral("drop"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("drop")));
    const QByteArray dropName = QFile::encodeName(drop);
    QCOMPARE(::chown(dropName.constData(), 65534, 65534), 0);
    // Mode 0333 grants writing and searching but no reading. The folder belongs to user 65534 and
    // the program runs as that user, because root would not be held back by these bits.
    QCOMPARE(::chmod(dropName.constData(), 0333), 0);

    QProcess process;
    process.setProcessEnvironment(NoDisplayEnvironment());
    process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              VTME_RENDER, "--out-dir", drop, map});
    QVERIFY(process.waitForFinished(60000));
    if (process.exitCode() == 127 || process.exitCode() == 126) {
        QSKIP("user 65534 cannot start the built program here");
    }
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    // The test still runs as root, so it can read the picture back from the folder.
    QVERIFY(LoadPng(drop + "/island.png") == render::RenderPicture(PatternMap(6), {}, TileSet()));
}

void TestRenderCli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("--help") << QStringList{"--help"}
                            << QByteArray("Usage: vtme-render [OPTION]... MAP PNG\n");
    QTest::newRow("--help among others")
        << QStringList{"a.map", "--help", "b.png"} << QByteArray("Usage: vtme-render");
    QTest::newRow("-h") << QStringList{"-h"}
                        << QByteArray("Usage: vtme-render [OPTION]... MAP PNG\n");
    // As GNU programs answer: at once, whatever else is on the line.
    QTest::newRow("--help with a mode and a bad operand count")
        << QStringList{"--check", "--help"} << QByteArray("Usage: vtme-render");
    // The value 9 is out of range for --scale, but the help request comes first and ends the run
    // before that is reported.
    QTest::newRow("abbreviated --help")
        << QStringList{"--he", "--scale=9"} << QByteArray("Usage: vtme-render");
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
    // Version output is known in full, so it must match exactly. For the help text only its
    // beginning is fixed.
    if (start.startsWith("vtme-render (")) {
        QCOMPARE(result.out, start);
    }
    // Only rows with the option spelled out go on to this longer check. One look at the same text
    // would be enough.
    if ((args.contains("--help") || args.contains("-h"))) {
        // The summary and the manual page (in roff, "-" written "\-") name every option.
        const QByteArray manual = ReadFile(QStringLiteral(VTME_RENDER_MANUAL));
        for (const char *option : {"--grid", "--grid-color", "--settings", "--scale", "--out-dir",
                                   "--check", "--text", "--textconv", "--diff", "--export",
                                   "--import", "--gallery", "--help", "--version", "-h,", "-V,"}) {
            QVERIFY2(result.out.contains(option), option);
            // "--grid-color" becomes "\-\-grid\-color". The comma in "-h," is there for the
            // summary, where a plain "-h" would also be found inside "--help"; the manual is
            // searched without it. The blank or newline after the term keeps --text from being
            // satisfied by --textconv.
            const QByteArray roff = QByteArray(option).replace("-", "\\-").replace(",", "");
            // ".B --grid", ".BI --scale n", ".BR -h , --help": a term of the option list.
            const QRegularExpression term("\n\\.B[IR]? (\\S+ \"[^\"]*\" )?" +
                                          QRegularExpression::escape(QString::fromUtf8(roff)) +
                                          "[ \n]");
            QVERIFY2(term.match(QString::fromUtf8(manual)).hasMatch(), option);
        }
    }
}

// Starts a QCoreApplication, which needs no display. QImage works without a GUI application, so
// the pictures can still be loaded and compared.
QTEST_GUILESS_MAIN(TestRenderCli)
#include "tst_rendercli.moc"
