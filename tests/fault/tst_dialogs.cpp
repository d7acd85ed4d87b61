// The real window's Open and Save while the file under the chosen name changes
// with the dialog still open: the name is picked, something else removes or
// replaces the file, then the user confirms. The command must read what is there
// now or report its error, and a save must leave a complete map.

#include "app/mainfrm.h"
#include "faultkit.h"
#include "map/mapfile.h"
#include "watchdog.h"
#include "windowharness.h"

#include <QFile>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace faultkit;
using namespace vtme::test;

namespace {

const MapGrid OnDisk = Numbered(5000); // the map under the name when it was picked
const MapGrid Other = Filled(7);       // the map that replaces it

// Changes what stands at path the way another program could.
void Change(const std::string &how, const std::string &path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    if (how == "remove") {
        QCOMPARE(::unlink(path.c_str()), 0);
    } else if (how == "replace") {
        WriteAll(folder + "/fresh", MapText(Other));
        QCOMPARE(::rename((folder + "/fresh").c_str(), path.c_str()), 0);
    } else if (how == "truncate") {
        QCOMPARE(::truncate(path.c_str(), 9 * 30), 0);
    } else if (how == "fifo") {
        QCOMPARE(::unlink(path.c_str()), 0);
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else if (how == "rmdir") {
        QCOMPARE(::unlink(path.c_str()), 0);
        QCOMPARE(::rmdir(folder.c_str()), 0);
    }
}

} // namespace

class TestDialogFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileChangesWhileTheDialogIsOpen_data();
    void fileChangesWhileTheDialogIsOpen();
    void messageKeepsBytesAfterANul();
};

void TestDialogFaults::initTestCase()
{
    QVERIFY(WriteIni(DefaultIni));
}

void TestDialogFaults::cleanupTestCase()
{
    RemoveIni();
}

void TestDialogFaults::fileChangesWhileTheDialogIsOpen_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("box"); // the error box's text, empty for none
    QTest::addColumn<QString>("after");

    QTest::newRow("open, removed") << false << "remove"
                                   << "File not found."
                                   << "map kept";
    QTest::newRow("open, replaced") << false << "replace"
                                    << ""
                                    << "other map";
    QTest::newRow("open, cut short") << false << "truncate"
                                     << "'' is not a valid integer value."
                                     << "first 30 cells read";
    QTest::newRow("open, replaced by a FIFO") << false << "fifo"
                                              << "File access denied."
                                              << "map kept";
    QTest::newRow("open, folder removed") << false << "rmdir"
                                          << "Invalid filename."
                                          << "map kept";

    QTest::newRow("save, removed") << true << "remove"
                                   << ""
                                   << "saved";
    QTest::newRow("save, replaced") << true << "replace"
                                    << ""
                                    << "saved";
    QTest::newRow("save, replaced by a FIFO") << true << "fifo"
                                              << "I/O error " + QString::number(ENXIO) + "."
                                              << "fifo";
    QTest::newRow("save, folder removed") << true << "rmdir"
                                          << "Invalid filename."
                                          << "absent";
}

void TestDialogFaults::fileChangesWhileTheDialogIsOpen()
{
    QFETCH(bool, saving);
    QFETCH(QString, change);
    QFETCH(QString, box);
    QFETCH(QString, after);

    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string folder = scratch.file("maps");
    const std::string path = folder + "/m.map";
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    WriteAll(path, MapText(OnDisk));

    const Watchdog watchdog(60, "a command with its dialog changed meanwhile");
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &window = *built;
    window.map = Numbered(-40); // what the user has painted
    const MapGrid painted = window.map;

    const QString typed = QFile::decodeName(QByteArray::fromStdString(path));
    ModalDriver driver({{typed, -1, true, [&] { Change(change.toStdString(), path); }}});
    if (saving) {
        window.tbbSaveClick();
    } else {
        window.tbbOpenClick();
    }

    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean()); // accepted, and closed by it
    QCOMPARE(driver.texts.join('|'), box);

    const std::string a = after.toStdString();
    if (!saving) {
        MapGrid expected = painted;
        if (a == "other map") {
            expected = Other;
        } else if (a == "first 30 cells read") {
            for (int32_t k = 0; k < 30; ++k) {
                expected.SetCell(k % MapCols, k / MapCols,
                                 OnDisk.GetCell(k % MapCols, k / MapCols));
            }
        }
        QVERIFY(window.map == expected);
        return;
    }
    QVERIFY(window.map == painted);
    struct stat st
    {
    };
    const bool present = ::lstat(path.c_str(), &st) == 0;
    if (a == "saved") {
        QVERIFY(present && S_ISREG(st.st_mode));
        QCOMPARE(Q(ReadAll(path)), Q(MapText(painted)));
        QCOMPARE(Q(ListFolder(folder)), QByteArray("m.map"));
    } else if (a == "fifo") {
        QVERIFY(present && S_ISFIFO(st.st_mode));
    } else {
        QVERIFY(!present);
        QCOMPARE(Q(ListFolder(scratch.path())), QByteArray());
    }
}

// A map saved as UTF-16 by a text editor has NUL bytes between its digits. The
// error box must still show the whole rejected text and the rest of the message.
void TestDialogFaults::messageKeepsBytesAfterANul()
{
    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string path = scratch.file("utf16.map");
    WriteAll(path, std::string("\x31\x00\x32\x00\x0d\x00\x0a\x00", 8));

    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &window = *built;
    const MapGrid before = window.map;
    ModalDriver driver({{QFile::decodeName(QByteArray::fromStdString(path))}});
    window.tbbOpenClick();
    QCOMPARE(driver.texts.size(), 1);
    QVERIFY(window.map == before);
    QVERIFY(driver.texts.first().startsWith("'1"));
    QVERIFY2(driver.texts.first().endsWith("2' is not a valid integer value."),
             qPrintable(driver.texts.first()));
}

QTEST_MAIN(TestDialogFaults)
#include "tst_dialogs.moc"
