// Open and Save on the real window through the real file dialogs: what each
// dialog offers, cancelling, the default suffix, replacing files, read errors
// and what they leave on the map and the surface, and a full round trip.
#include "windowharness.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <optional>

using namespace vtme;
using namespace vtme::test;

namespace {

const QString MapFilter = QStringLiteral("Vantrel Map (*.map)");
const QString AllFilter = QStringLiteral("All Files (*)");

MapGrid filledMap(int value)
{
    MapGrid map;
    map.FillMap(value);
    return map;
}

DialogStep typeAndAccept(const QString &name, int filterIndex = -1)
{
    return {name, filterIndex, true};
}

DialogStep typeAndCancel(const QString &name = {}, int filterIndex = -1)
{
    return {name, filterIndex, false};
}

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstUse_data();
    void firstUse();
    void cancelOpenRedraws();
    void cancelSaveDoesNothing();
    void saveReplacesLongerFile();
    void defaultSuffix_data();
    void defaultSuffix();
    void failedFile_data();
    void failedFile();
    void rejectedLine_data();
    void rejectedLine();
    void allTilesRoundTrip();
    void dialogsRememberSeparately();

private:
    QString path(const QString &name) const { return mDir->filePath(name); }
    QStringList files() const { return QDir(mDir->path()).entryList(QDir::Files); }
    // Puts map on the surface and the window's grid, as a Refresh leaves it.
    void show(const MapGrid &map);

    std::optional<QTemporaryDir> mDir;
    std::optional<EditorWindow> w;
};

void TestFileCommands::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
}

void TestFileCommands::cleanup()
{
    w.reset();
    mDir.reset();
}

void TestFileCommands::show(const MapGrid &map)
{
    (*w)->map = map;
    w->click((*w)->tbbRefresh);
}

void TestFileCommands::firstUse_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Open") << "tbbOpen";
    QTest::newRow("Save") << "tbbSave";
}

void TestFileCommands::firstUse()
{
    QFETCH(QString, button);
    QToolButton *target = (*w)->findChild<QToolButton *>(button);
    QVERIFY(target != nullptr);

    // A cancel after typing a name and choosing a filter changes neither.
    ModalDriver driver({typeAndCancel(path("typed.map"), 1), typeAndCancel()});
    w->click(target);
    w->click(target);
    QCOMPARE(driver.visits.size(), 2);
    QVERIFY(driver.clean());
    for (const DialogVisit &visit : std::as_const(driver.visits)) {
        QCOMPARE(visit.dialog, target == (*w)->tbbOpen ? "cdlOpen" : "cdlSave");
        QCOMPARE(visit.offeredName, QString());
        QCOMPARE(visit.offeredFilter, MapFilter);
        QCOMPARE(visit.filterTexts, (QStringList{"Vantrel Map", "All Files"}));
        QVERIFY(visit.modal);
        QCOMPARE(visit.parent, static_cast<QWidget *>(&**w));
        // The platform's starting folder, the editor's working folder, both times.
        QCOMPARE(visit.offeredFolder, QDir::current().absolutePath());
    }
    QVERIFY(files().isEmpty());
    // The dialog made at its first use has the designed settings.
    const bool open = target == (*w)->tbbOpen;
    const QFileDialog *dialog = open ? (*w)->cdlOpen : (*w)->cdlSave;
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->acceptMode(), open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile); // a missing file may be named
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("map"));
    QVERIFY(dialog->isSizeGripEnabled());
}

void TestFileCommands::cancelOpenRedraws()
{
    const QImage before = w->picture();
    (*w)->map = PatternMap();
    QVERIFY(w->picture() == before);

    ModalDriver driver({typeAndCancel(path("typed.map"))});
    w->click((*w)->tbbOpen);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY(driver.boxTexts.isEmpty());
    QCOMPARE((*w)->map, PatternMap());
    QVERIFY(w->picture() == w->pictureOf(PatternMap()));
}

void TestFileCommands::cancelSaveDoesNothing()
{
    const QImage before = w->picture();
    (*w)->map = PatternMap();

    ModalDriver driver({typeAndCancel(path("typed.map"))});
    w->click((*w)->tbbSave);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY(driver.boxTexts.isEmpty());
    QVERIFY(files().isEmpty());
    QCOMPARE((*w)->map, PatternMap());
    QVERIFY(w->picture() == before);
}

void TestFileCommands::saveReplacesLongerFile()
{
    show(PatternMap());
    const QImage before = w->picture();
    QByteArray longer;
    for (int i = 0; i < 2000; ++i) {
        longer += " -2147483648  \r\n";
    }
    QVERIFY(writeFile(path("old.map"), longer));

    ModalDriver driver({typeAndAccept(path("old.map"))});
    w->click((*w)->tbbSave);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    // No question before replacing, and no error.
    QVERIFY(driver.boxTexts.isEmpty());
    const QByteArray saved = readFile(path("old.map"));
    QCOMPARE(saved.count('\n'), CellCount);
    QCOMPARE(saved, mapBytes(PatternMap()));
    QCOMPARE(files(), QStringList{"old.map"});
    QCOMPARE((*w)->map, PatternMap());
    QVERIFY(w->picture() == before);
}

void TestFileCommands::defaultSuffix_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::newRow("Save, bare name") << "tbbSave"
                                     << "plain"
                                     << "plain.map";
    QTest::newRow("Save, .map") << "tbbSave"
                                << "plain.map"
                                << "plain.map";
    QTest::newRow("Save, other extension") << "tbbSave"
                                           << "notes.txt"
                                           << "notes.txt";
    QTest::newRow("Save, dotted bare name") << "tbbSave"
                                            << "v1.2/plain"
                                            << "v1.2/plain.map";
    QTest::newRow("Open, bare name") << "tbbOpen"
                                     << "plain"
                                     << "plain.map";
    QTest::newRow("Open, .map") << "tbbOpen"
                                << "plain.map"
                                << "plain.map";
    QTest::newRow("Open, other extension") << "tbbOpen"
                                           << "notes.txt"
                                           << "notes.txt";
}

void TestFileCommands::defaultSuffix()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QVERIFY(QDir(mDir->path()).mkpath(QStringLiteral("v1.2")));
    const bool open = button == QLatin1String("tbbOpen");
    if (open) {
        QVERIFY(writeFile(path(used), mapBytes(PatternMap())));
    } else {
        show(PatternMap());
    }

    ModalDriver driver({typeAndAccept(path(typed))});
    w->click((*w)->findChild<QToolButton *>(button));
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join('|')));
    QCOMPARE((*w)->map, PatternMap());
    QCOMPARE(readFile(path(used)), mapBytes(PatternMap()));
    if (typed != used) {
        QVERIFY(!QFile::exists(path(typed)));
    }
}

void TestFileCommands::failedFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("Open, no such file") << "tbbOpen"
                                        << "absent.map"
                                        << "File not found.";
    QTest::newRow("Save, no such folder") << "tbbSave"
                                          << "nofolder/new.map"
                                          << "Invalid filename.";
}

void TestFileCommands::failedFile()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // The map differs from the picture, so that any redraw would show.
    (*w)->map = PatternMap();
    const QImage before = w->picture();

    ModalDriver driver({typeAndAccept(path(typed))});
    w->click((*w)->findChild<QToolButton *>(button));
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QCOMPARE(driver.boxTexts, QStringList{message});
    QCOMPARE((*w)->map, PatternMap());
    QVERIFY(w->picture() == before);
    QVERIFY(QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestFileCommands::rejectedLine_data()
{
    QTest::addColumn<QByteArray>("line30"); // empty: the file ends after line 29
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << QByteArray("  12abc \r\n")
                             << "'12abc' is not a valid integer value.";
    QTest::newRow("out of range") << QByteArray("2147483648\r\n")
                                  << "'2147483648' is not a valid integer value.";
    QTest::newRow("two numbers") << QByteArray("\t3 4\r\n")
                                 << "'3 4' is not a valid integer value.";
    QTest::newRow("file of 29 lines") << QByteArray() << "'' is not a valid integer value.";
}

void TestFileCommands::rejectedLine()
{
    QFETCH(QByteArray, line30);
    QFETCH(QString, message);
    show(PatternMap());
    const QImage before = w->picture();
    QByteArray content;
    for (int k = 1; k < 30; ++k) {
        content += ' ' + QByteArray::number(k % TileCount) + "  \r\n";
    }
    if (!line30.isEmpty()) {
        content += line30;
        for (int k = 31; k <= CellCount; ++k) {
            content += " 0  \r\n";
        }
    }
    QVERIFY(writeFile(path("bad.map"), content));

    ModalDriver driver({typeAndAccept(path("bad.map"))});
    w->click((*w)->tbbOpen);
    QCOMPARE(driver.boxTexts, QStringList{message});

    // Lines 1 to 29 are row 0 and the first three cells of row 1.
    MapGrid mixed = PatternMap();
    for (int k = 1; k < 30; ++k) {
        mixed.SetCell((k - 1) % MapCols, (k - 1) / MapCols, k % TileCount);
    }
    QCOMPARE(mixed.GetCell(2, 1), 29 % TileCount);
    QCOMPARE(mixed.GetCell(3, 1), PatternMap().GetCell(3, 1));
    QCOMPARE((*w)->map, mixed);
    QVERIFY(w->picture() == before);

    w->click((*w)->tbbRefresh);
    QVERIFY(w->picture() == w->pictureOf(mixed));
}

void TestFileCommands::allTilesRoundTrip()
{
    // Paint every cell with real clicks, each tile in turn.
    MapGrid painted;
    const auto buttons = (*w)->tileButtons();
    for (int tile = 0; tile < TileCount; ++tile) {
        w->click(buttons[size_t(tile)]);
        for (int k = tile; k < CellCount; k += TileCount) {
            w->paintCell(k % MapCols, k / MapCols);
            painted.SetCell(k % MapCols, k / MapCols, tile);
        }
    }
    QCOMPARE((*w)->map, painted);

    {
        ModalDriver saving({typeAndAccept(path("tiles"))});
        w->click((*w)->tbbSave);
        QCOMPARE(saving.visits.size(), 1);
        QVERIFY(saving.clean());
        QVERIFY(saving.boxTexts.isEmpty());
    }
    const QByteArray saved = readFile(path("tiles.map"));
    QCOMPARE(saved, mapBytes(painted));
    // Lines 1, 19 and 494 by hand: tiles 0, 18 and 493 mod 19 = 18.
    QVERIFY(saved.startsWith(" 0  \r\n 1  \r\n"));
    QCOMPARE(saved.mid(6 * 10 + 7 * 8, 7), QByteArray(" 18  \r\n"));
    QVERIFY(saved.endsWith(" 18  \r\n"));

    w->click((*w)->tbbNew);
    QCOMPARE((*w)->map, filledMap(1));
    {
        ModalDriver opening({typeAndAccept(path("tiles.map"))});
        w->click((*w)->tbbOpen);
        QCOMPARE(opening.visits.size(), 1);
        QVERIFY(opening.clean());
        QVERIFY(opening.boxTexts.isEmpty());
    }
    QCOMPARE((*w)->map, painted);
    QVERIFY(w->picture() == w->pictureOf(painted));
    QCOMPARE(readFile(path("tiles.map")), saved);
}

void TestFileCommands::dialogsRememberSeparately()
{
    QVERIFY(writeFile(path("opened.map"), mapBytes(PatternMap())));
    // Save: confirm a name with the second filter entry.
    {
        ModalDriver driver({typeAndAccept(path("saved.map"), 1)});
        w->click((*w)->tbbSave);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredName, QString());
        QCOMPARE(driver.visits[0].offeredFilter, MapFilter);
    }
    QVERIFY(QFile::exists(path("saved.map")));
    // Open: its own memory is still empty.
    {
        ModalDriver driver({typeAndAccept(path("opened.map"))});
        w->click((*w)->tbbOpen);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredName, QString());
        QCOMPARE(driver.visits[0].offeredFilter, MapFilter);
        QCOMPARE((*w)->map, PatternMap());
    }
    // Save again offers its own last name and filter; cancel after changing both.
    {
        ModalDriver driver({typeAndCancel(path("dropped.map"), 0)});
        w->click((*w)->tbbSave);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredFolder, QDir(mDir->path()).absolutePath());
        QCOMPARE(driver.visits[0].offeredName, QStringLiteral("saved.map"));
        QCOMPARE(driver.visits[0].offeredFilter, AllFilter);
    }
    // The cancel changed neither; Open offers what was confirmed in Open.
    {
        ModalDriver driver({typeAndCancel(), typeAndCancel(path("x.map"), 1), typeAndCancel()});
        w->click((*w)->tbbSave);
        w->click((*w)->tbbOpen);
        w->click((*w)->tbbOpen);
        QCOMPARE(driver.visits.size(), 3);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredName, QStringLiteral("saved.map"));
        QCOMPARE(driver.visits[0].offeredFilter, AllFilter);
        QCOMPARE(driver.visits[1].dialog, QStringLiteral("cdlOpen"));
        QCOMPARE(driver.visits[1].offeredName, QStringLiteral("opened.map"));
        QCOMPARE(driver.visits[1].offeredFilter, MapFilter);
        QCOMPARE(driver.visits[2].offeredName, QStringLiteral("opened.map"));
        QCOMPARE(driver.visits[2].offeredFilter, MapFilter);
    }
    QCOMPARE(files(), (QStringList{"opened.map", "saved.map"}));
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
