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

// The full entries as the dialog holds them. The filter box shows the same entries without their
// patterns, so the tests compare the two forms separately. In the order the first-use test
// expects, this one has index 0 and AllFilter has index 1.
const QString MapFilter = QStringLiteral("Vantrel Map (*.map)");
const QString AllFilter = QStringLiteral("All Files (*)");

MapGrid FilledMap(int value)
{
    MapGrid map;
    map.FillMap(value);
    return map;
}

// The step's name is a full path under the temporary folder in these tests, so the result doesn't
// depend on the folder the dialog opens in. A filterIndex of -1 leaves the filter as offered.
DialogStep TypeAndAccept(const QString &name, int filterIndex = -1)
{
    return {name, filterIndex, true};
}

// With the defaults nothing is typed or chosen, so the step only records what the dialog offered
// and closes it.
DialogStep TypeAndCancel(const QString &name = {}, int filterIndex = -1)
{
    return {name, filterIndex, false};
}

} // namespace

// Qt Test runs the private slots in the order declared. Those ending in _data supply the rows for
// their namesake, and init() and cleanup() run around each row, so no row sees dialogs or files
// left by another.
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
    // Lists plain files only. A test that must also notice a stray folder has to ask QDir for all
    // entries itself.
    QStringList files() const { return QDir(mDir->path()).entryList(QDir::Files); }
    // Puts map on the surface and the window's grid, as a Refresh leaves it.
    void show(const MapGrid &map);

    // Both are optional so that init() can build them anew for each run. The folder is declared
    // first, so the window also goes first if the members are destroyed without cleanup().
    std::optional<QTemporaryDir> mDir;
    std::optional<EditorWindow> mW;
};

// A failed check here keeps the test function from running, so the tests can rely on a usable
// folder and a window that is on screen.
void TestFileCommands::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
}

void TestFileCommands::cleanup()
{
    // The window goes before the folder, because destroying the QTemporaryDir deletes the folder
    // and its files.
    mW.reset();
    mDir.reset();
}

void TestFileCommands::show(const MapGrid &map)
{
    (*mW)->map = map;
    // Assigning the map alone leaves the old picture on the surface. The Refresh click draws it,
    // so tests that start here begin with map and picture in step.
    mW->click((*mW)->tbbRefresh);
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
    // The rows carry object names, since the window and its buttons don't exist yet when the data
    // function runs. A wrong name gives null, which the next check catches before the click.
    QToolButton *target = (*mW)->findChild<QToolButton *>(button);
    QVERIFY(target != nullptr);

    // A cancel after typing a name and choosing a filter changes neither.
    ModalDriver driver({TypeAndCancel(path("typed.map"), 1), TypeAndCancel()});
    // The first visit types a name and picks the second filter, then cancels. The second visit
    // must still find an empty name and the first filter, which is why one loop can check both
    // with the same values.
    mW->click(target);
    mW->click(target);
    QCOMPARE(driver.visits.size(), 2);
    QVERIFY(driver.clean());
    for (const DialogVisit &visit : std::as_const(driver.visits)) {
        QCOMPARE(visit.dialog, target == (*mW)->tbbOpen ? "cdlOpen" : "cdlSave");
        QCOMPARE(visit.offeredName, QString());
        QCOMPARE(visit.offeredFilter, MapFilter);
        QCOMPARE(visit.filterTexts, (QStringList{"Vantrel Map", "All Files"}));
        QVERIFY(visit.modal);
        // The double dereference goes from the optional to the window wrapper and on to the main
        // window. The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(visit.parent, static_cast<QWidget *>(&**mW));
        // The platform's starting folder, the editor's working folder, both times.
        QCOMPARE(visit.offeredFolder, QDir::current().absolutePath());
    }
    QVERIFY(files().isEmpty());
    // The dialog made at its first use has the designed settings.
    const bool open = target == (*mW)->tbbOpen;
    // Read only after the clicks, since the dialog is made at its first use.
    const QFileDialog *dialog = open ? (*mW)->cdlOpen : (*mW)->cdlSave;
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
    const QImage before = mW->picture();
    (*mW)->map = PatternMap();
    // Shows that changing the map doesn't redraw by itself, so the new picture at the end can only
    // come from the cancelled Open.
    QVERIFY(mW->picture() == before);

    ModalDriver driver({TypeAndCancel(path("typed.map"))});
    mW->click((*mW)->tbbOpen);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY(driver.boxTexts.isEmpty());
    QCOMPARE((*mW)->map, PatternMap());
    QVERIFY(mW->picture() == mW->pictureOf(PatternMap()));
}

void TestFileCommands::cancelSaveDoesNothing()
{
    // The map is changed behind the picture, as in the Open test, but here the picture must stay
    // the old one: a cancelled Save doesn't redraw.
    const QImage before = mW->picture();
    (*mW)->map = PatternMap();

    ModalDriver driver({TypeAndCancel(path("typed.map"))});
    mW->click((*mW)->tbbSave);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY(driver.boxTexts.isEmpty());
    QVERIFY(files().isEmpty());
    QCOMPARE((*mW)->map, PatternMap());
    QVERIFY(mW->picture() == before);
}

void TestFileCommands::saveReplacesLongerFile()
{
    show(PatternMap());
    const QImage before = mW->picture();
    QByteArray longer;
    // 2000 lines of 16 bytes make 32000 bytes, far more than a map's 494 short lines. If Save
    // wrote over the start without truncating, the old tail would remain and the line count below
    // would be too high.
    for (int i = 0; i < 2000; ++i) {
        longer += " -2147483648  \r\n";
    }
    QVERIFY(WriteFile(path("old.map"), longer));

    ModalDriver driver({TypeAndAccept(path("old.map"))});
    mW->click((*mW)->tbbSave);
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    // No question before replacing, and no error.
    QVERIFY(driver.boxTexts.isEmpty());
    const QByteArray saved = ReadFile(path("old.map"));
    QCOMPARE(saved.count('\n'), CellCount);
    QCOMPARE(saved, MapBytes(PatternMap()));
    QCOMPARE(files(), QStringList{"old.map"});
    QCOMPARE((*mW)->map, PatternMap());
    QVERIFY(mW->picture() == before);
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
    // The dot is in the folder's name, not in the file's. "plain" still has no extension and must
    // get one, so a search for a dot in the whole path would fail this row.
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
        // The file exists only under the name with its suffix, so opening "plain" works only if
        // the dialog adds ".map".
        QVERIFY(WriteFile(path(used), MapBytes(PatternMap())));
    } else {
        show(PatternMap());
    }

    ModalDriver driver({TypeAndAccept(path(typed))});
    mW->click((*mW)->findChild<QToolButton *>(button));
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QVERIFY2(driver.boxTexts.isEmpty(), qPrintable(driver.boxTexts.join('|')));
    QCOMPARE((*mW)->map, PatternMap());
    // For Save this checks what was written; for Open it checks that reading left the file as it
    // was.
    QCOMPARE(ReadFile(path(used)), MapBytes(PatternMap()));
    // Where a suffix was added, nothing may exist under the bare name. Rows with equal names skip
    // this, as their file does exist.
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
    // The temporary folder starts empty, so "nofolder" is missing and the file can't be created in
    // it.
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
    (*mW)->map = PatternMap();
    const QImage before = mW->picture();

    ModalDriver driver({TypeAndAccept(path(typed))});
    mW->click((*mW)->findChild<QToolButton *>(button));
    QCOMPARE(driver.visits.size(), 1);
    QVERIFY(driver.clean());
    QCOMPARE(driver.boxTexts, QStringList{message});
    QCOMPARE((*mW)->map, PatternMap());
    QVERIFY(mW->picture() == before);
    // Lists folders as well as files, so this also proves that Save didn't create the missing
    // folder.
    QVERIFY(QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestFileCommands::rejectedLine_data()
{
    QTest::addColumn<QByteArray>("line30"); // empty: the file ends after line 29
    QTest::addColumn<QString>("message");
    // The message quotes the line without its outer blanks: "  12abc " becomes '12abc'. In the
    // third row the leading tab goes too, but the blank between 3 and 4 stays.
    QTest::newRow("letters") << QByteArray("  12abc \r\n")
                             << "'12abc' is not a valid integer value.";
    // One more than 2147483647, the largest 32-bit signed integer.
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
    const QImage before = mW->picture();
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
    QVERIFY(WriteFile(path("bad.map"), content));

    ModalDriver driver({TypeAndAccept(path("bad.map"))});
    mW->click((*mW)->tbbOpen);
    QCOMPARE(driver.boxTexts, QStringList{message});

    // Lines 1 to 29 are row 0 and the first three cells of row 1.
    MapGrid mixed = PatternMap();
    for (int k = 1; k < 30; ++k) {
        mixed.SetCell((k - 1) % MapCols, (k - 1) / MapCols, k % TileCount);
    }
    QCOMPARE(mixed.GetCell(2, 1), 29 % TileCount);
    QCOMPARE(mixed.GetCell(3, 1), PatternMap().GetCell(3, 1));
    QCOMPARE((*mW)->map, mixed);
    // The map has changed but the surface hasn't, as the failed Open skips the redraw. The Refresh
    // below brings them together.
    QVERIFY(mW->picture() == before);

    mW->click((*mW)->tbbRefresh);
    QVERIFY(mW->picture() == mW->pictureOf(mixed));
}

void TestFileCommands::allTilesRoundTrip()
{
    // Paint every cell with real clicks, each tile in turn.
    MapGrid painted;
    const auto buttons = (*mW)->tileButtons();
    for (int tile = 0; tile < TileCount; ++tile) {
        mW->click(buttons[size_t(tile)]);
        // Steps through every 19th cell, so cell k gets tile k mod 19. Each tile is painted 26
        // times, and the 19 passes cover all 494 cells once. Cell (0, 1), for example, is k = 26
        // and gets tile 7.
        for (int k = tile; k < CellCount; k += TileCount) {
            mW->paintCell(k % MapCols, k / MapCols);
            painted.SetCell(k % MapCols, k / MapCols, tile);
        }
    }
    QCOMPARE((*mW)->map, painted);

    {
        // The block ends this driver before the next dialog opens. Left alive with no steps, it
        // would reject that dialog as unexpected. The name is typed without a suffix and the file
        // is looked for as "tiles.map".
        ModalDriver saving({TypeAndAccept(path("tiles"))});
        mW->click((*mW)->tbbSave);
        QCOMPARE(saving.visits.size(), 1);
        QVERIFY(saving.clean());
        QVERIFY(saving.boxTexts.isEmpty());
    }
    const QByteArray saved = ReadFile(path("tiles.map"));
    QCOMPARE(saved, MapBytes(painted));
    // Lines 1, 19 and 494 by hand: tiles 0, 18 and 493 mod 19 = 18.
    QVERIFY(saved.startsWith(" 0  \r\n 1  \r\n"));
    QCOMPARE(saved.mid(6 * 10 + 7 * 8, 7), QByteArray(" 18  \r\n"));
    QVERIFY(saved.endsWith(" 18  \r\n"));

    // Clears the painted map first, so the comparison after Open can't pass on what was already
    // there.
    mW->click((*mW)->tbbNew);
    QCOMPARE((*mW)->map, FilledMap(1));
    {
        ModalDriver opening({TypeAndAccept(path("tiles.map"))});
        mW->click((*mW)->tbbOpen);
        QCOMPARE(opening.visits.size(), 1);
        QVERIFY(opening.clean());
        QVERIFY(opening.boxTexts.isEmpty());
    }
    QCOMPARE((*mW)->map, painted);
    QVERIFY(mW->picture() == mW->pictureOf(painted));
    QCOMPARE(ReadFile(path("tiles.map")), saved);
}

void TestFileCommands::dialogsRememberSeparately()
{
    QVERIFY(WriteFile(path("opened.map"), MapBytes(PatternMap())));
    // Save: confirm a name with the second filter entry.
    {
        ModalDriver driver({TypeAndAccept(path("saved.map"), 1)});
        mW->click((*mW)->tbbSave);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredName, QString());
        QCOMPARE(driver.visits[0].offeredFilter, MapFilter);
    }
    QVERIFY(QFile::exists(path("saved.map")));
    // Open: its own memory is still empty.
    {
        ModalDriver driver({TypeAndAccept(path("opened.map"))});
        mW->click((*mW)->tbbOpen);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredName, QString());
        QCOMPARE(driver.visits[0].offeredFilter, MapFilter);
        QCOMPARE((*mW)->map, PatternMap());
    }
    // Save again offers its own last name and filter; cancel after changing both.
    {
        // The first filter is picked here because the confirmed one was the second. Only a
        // different choice can show whether the cancel was forgotten.
        ModalDriver driver({TypeAndCancel(path("dropped.map"), 0)});
        mW->click((*mW)->tbbSave);
        QCOMPARE(driver.visits.size(), 1);
        QVERIFY(driver.clean());
        QCOMPARE(driver.visits[0].offeredFolder, QDir(mDir->path()).absolutePath());
        // The full path was typed, but the dialog offers its folder and the bare file name apart.
        QCOMPARE(driver.visits[0].offeredName, QStringLiteral("saved.map"));
        QCOMPARE(driver.visits[0].offeredFilter, AllFilter);
    }
    // The cancel changed neither; Open offers what was confirmed in Open.
    {
        // One driver serves three clicks, taking its steps in order. The first visit checks Save
        // after its cancel, the second changes both name and filter in Open and cancels, and the
        // third checks that Open kept neither change.
        ModalDriver driver({TypeAndCancel(), TypeAndCancel(path("x.map"), 1), TypeAndCancel()});
        mW->click((*mW)->tbbSave);
        mW->click((*mW)->tbbOpen);
        mW->click((*mW)->tbbOpen);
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
    // Neither "dropped.map" nor "x.map", typed before a cancel, may exist. The list comes sorted
    // by name, so the order is fixed.
    QCOMPARE(files(), (QStringList{"opened.map", "saved.map"}));
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
