// Hundreds of saves and opens in a row, the failing kinds among them: every one
// must give its descriptors back, and each map must read back whole. A leak
// shows in the first round that has it, so more rounds would only take longer.

#include "faultkit.h"
#include "io/inputfile.h"
#include "io/textreader.h"
#include "map/mapfile.h"
#include "settings/inisettings.h"

#include <QtTest>

#include <sys/stat.h>

using namespace vtme;
using namespace faultkit;
using namespace vtme::test;

class TestEndurance : public QObject
{
    Q_OBJECT

private slots:
    void descriptorsComeBack();
};

void TestEndurance::descriptorsComeBack()
{
    ScratchDir scratch(ScratchDir::SystemTemp);
    QVERIFY(scratch.isValid());
    const std::string map = scratch.file("m.map");
    const std::string bad = scratch.file("bad.map");
    const std::string ini = scratch.file("vtme.ini");
    const std::string folder = scratch.file("folder");
    WriteAll(bad, " 1  \r\n 2x  \r\n");
    WriteAll(ini, "gridcolor=$C0C0C0\r\ngrid=true\r\n");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);

    const int before = OpenDescriptors();
    QVERIFY(before > 0);
    MapGrid grid;
    int failures = 0;
    constexpr int Rounds = 300;
    for (int i = 0; i < Rounds; ++i) {
        grid.SetCell(i % MapCols, (i / MapCols) % MapRows, i);
        WriteMapFile(map, grid);
        MapGrid back;
        ReadMapFile(map, back);
        if (!(back == grid)) {
            QFAIL(qPrintable(QStringLiteral("save %1 did not read back").arg(i)));
        }

        // Every tenth round also the failures and the settings reading.
        if (i % 10 != 0) {
            continue;
        }
        failures += Outcome([&] { ReadMapFile(bad, back); }) != "ok";
        failures += Outcome([&] { ReadMapFile(scratch.file("missing.map"), back); }) != "ok";
        failures += Outcome([&] { ReadMapFile(folder, back); }) != "ok";
        failures += Outcome([&] { WriteMapFile(folder, grid); }) != "ok";
        failures += Outcome([&] { WriteMapFile(scratch.file("no/such.map"), grid); }) != "ok";
        InputFile file(ini);
        TextReader reader(file);
        IniEffects effects;
        ReadIni(reader, "5096417720385564913", effects);
        file.close();
        QVERIFY(effects.gridColor == 0xC0C0C0);
    }
    QCOMPARE(failures, 5 * Rounds / 10);
    QCOMPARE(OpenDescriptors(), before);
    // Nothing but the files the test made: no temporary file was left behind.
    QCOMPARE(QByteArray::fromStdString(ListFolder(scratch.path())),
             QByteArray("bad.map folder m.map vtme.ini"));
    QCOMPARE(QByteArray::fromStdString(ListFolder(folder)), QByteArray());
}

QTEST_GUILESS_MAIN(TestEndurance)
#include "tst_endurance.moc"
