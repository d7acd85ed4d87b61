// Saves of vtme-render that fail on the way. A mode that saves a map
// (--import, --merge, --replace) in place (a hard-linked map) and fails in
// the middle: the message, then the sentence the editor's error box adds,
// naming the whole copy of the old map (the
// writes to the map are torn by the fault hooks preloaded into vtme-render,
// EIO after 1,500 bytes). A FIFO whose reader quits mid-write: "I/O error 32",
// no death by SIGPIPE.
#include "filekit.h"
#include "map/mapfile.h"
#include "map/mapgrid.h"
#include "renderrun.h"
#include "tiled/tiledexport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

MapGrid Filled(int32_t value)
{
    MapGrid map;
    map.FillMap(value);
    return map;
}

QByteArray Bytes(const MapGrid &map)
{
    return QByteArray::fromStdString(FormatMap(map));
}

} // namespace

class TestRenderSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void tornInPlace_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::newRow("--import") << "--import" << 1;
        // --merge answers 1 for a conflict, so trouble is 2, as for any error.
        QTest::newRow("--merge") << "--merge" << 2;
        QTest::newRow("--replace") << "--replace" << 1;
    }
    void tornInPlace()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString map = dir.filePath("m.map");
        const QByteArray old = Bytes(Filled(1));
        QVERIFY(WriteFile(map, old));
        QVERIFY(::link(QFile::encodeName(map).constData(),
                       QFile::encodeName(dir.filePath("other.map")).constData()) == 0);
        QStringList args{mode};
        if (mode == "--import") {
            QVERIFY(WriteFile(dir.filePath("m.tmx"), QByteArray::fromStdString(tiled::ExportTmx(
                                                         Filled(5), "vtme-tiles.tsx"))));
            QVERIFY(WriteFile(dir.filePath("vtme-tiles.tsx"),
                              QByteArray::fromStdString(tiled::ExportTsx("vtme-tiles.png"))));
            args << dir.filePath("m.tmx") << map;
        } else if (mode == "--replace") {
            args << "1=5" << map;
        } else {
            QVERIFY(WriteFile(dir.filePath("base.map"), old));
            QVERIFY(WriteFile(dir.filePath("theirs.map"), Bytes(Filled(5))));
            args << dir.filePath("base.map") << map << dir.filePath("theirs.map");
        }
        qputenv("LD_PRELOAD", VTME_FAULTPRELOAD);
        qputenv("VTME_TEAR_WRITES", "1500 5 " + QFile::encodeName(map));
        // The hooks are no sanitized library: let one load into a sanitized build.
        qputenv("ASAN_OPTIONS", "detect_leaks=1:verify_asan_link_order=0");
        const RenderRun run = RunRender(args);
        qunsetenv("LD_PRELOAD");
        qunsetenv("VTME_TEAR_WRITES");
        qputenv("ASAN_OPTIONS", "detect_leaks=1");
        QVERIFY(run.finished);
        const QByteArray copy = QFile::encodeName(map) + ".vtme-backup";
        QCOMPARE(run.err, "vtme-render: " + QFile::encodeName(map) +
                              ": I/O error 5.\nvtme-render: A whole copy of the map as it was "
                              "is in " +
                              copy + ".\n");
        QCOMPARE(run.exitCode, status);
        QCOMPARE(ReadFile(QString::fromLocal8Bit(copy)), old);
        // Torn, as the message says: the new map's start over the old map.
        QCOMPARE(ReadFile(map), Bytes(Filled(5)).left(1500) + old.mid(1500));
    }

    // The picture (some 14 KB) goes to a FIFO whose pipe holds 4 KiB; the
    // reader quits once bytes arrive. Each wait is bounded by seconds.
    void fifoReaderQuits()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("a.map"), Bytes(Filled(3))));
        const QByteArray fifo = QFile::encodeName(dir.filePath("out.png"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        QCOMPARE(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
        QProcess process;
        process.setProcessEnvironment(NoDisplayEnvironment());
        process.start(QStringLiteral(VTME_RENDER),
                      {dir.filePath("a.map"), dir.filePath("out.png")});
        pollfd wait{reader, POLLIN, 0};
        const int ready = ::poll(&wait, 1, 10000);
        ::close(reader);
        QVERIFY2(ready == 1, "no byte reached the FIFO within 10 s");
        QVERIFY2(process.waitForFinished(10000),
                 "vtme-render still writing 10 s after the reader quit");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit); // no SIGPIPE
        QCOMPARE(process.readAllStandardError(), "vtme-render: " + fifo + ": I/O error 32.\n");
        QCOMPARE(process.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRenderSaveFaults)
#include "tst_rendersavefaults.moc"
