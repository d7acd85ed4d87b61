// New, Refresh, Grid and the site button on the real window, and what no
// command may touch: the palette selection and the painting state.
#include "windowharness.h"

#include <QDesktopServices>
#include <QUrl>

#include <optional>

using namespace vtme;
using namespace vtme::test;

namespace {

// Returns button numbers counted from 1, so index 4 is reported as 5. A button counts when it is
// checked or merely held down, so a second button stuck in either state makes the comparison with
// a one-element list fail.
QList<int> DownTileButtons(const TfrmMain &w)
{
    QList<int> down;
    const auto buttons = w.tileButtons();
    for (int i = 0; i < TileCount; ++i) {
        if (buttons[size_t(i)]->isChecked() || buttons[size_t(i)]->isDown()) {
            down << i + 1;
        }
    }
    return down;
}

} // namespace

// Receives the addresses the site button hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls this slot by its name, given as "open" to setUrlHandler, so renaming it means
    // changing that string too.
    void open(const QUrl &url) { urls << url; }
};

class TestViewCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a check failed and
    // returned early, so no window outlives its test.
    void cleanup();

    void newFillsWithTile1();
    void newKeepsPalette();
    void refreshShowsMap_data();
    void refreshShowsMap();
    void gridTwice_data();
    void gridTwice();
    void gridFromCodeRunsNothing();
    void commandsLeavePaletteAndStroke_data();
    void commandsLeavePaletteAndStroke();
    void siteButtonOpensAddress();

private:
    // Empty until a test calls emplace(), which lets each test choose the ini its window starts
    // from.
    std::optional<EditorWindow> mW;
};

void TestViewCommands::cleanup()
{
    mW.reset();
}

void TestViewCommands::newFillsWithTile1()
{
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
    (*mW)->map = PatternMap();
    // Draws the pattern first, so the picture check after New cannot pass on what the window
    // showed at the start.
    mW->click((*mW)->tbbRefresh);
    QCOMPARE((*mW)->map, PatternMap());

    mW->click((*mW)->tbbNew);
    MapGrid ones;
    ones.FillMap(1);
    QCOMPARE((*mW)->map, ones);
    QVERIFY(mW->picture() == mW->pictureOf(ones));
    QVERIFY((*mW)->tbbGrid->isChecked());
}

void TestViewCommands::newKeepsPalette()
{
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
    mW->click((*mW)->tbbN5);
    // Buttons count from 1 and CurTile from 0, so tbbN5 selects 4.
    QCOMPARE((*mW)->CurTile, 4);

    mW->click((*mW)->tbbNew);
    QCOMPARE((*mW)->CurTile, 4);
    QCOMPARE(DownTileButtons(**mW), QList<int>{5});
    // Painting shows that the selection still works: (3, 2) takes tile 4 while its neighbour (2,
    // 2) keeps the 1 that New filled in.
    mW->paintCell(3, 2);
    QCOMPARE((*mW)->map.GetCell(3, 2), 4);
    QCOMPARE((*mW)->map.GetCell(2, 2), 1);
}

void TestViewCommands::refreshShowsMap_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("grid on") << GridOnIni;
    QTest::newRow("grid off") << GridOffIni;
}

void TestViewCommands::refreshShowsMap()
{
    QFETCH(QByteArray, ini);
    mW.emplace(ini);
    QVERIFY(mW->iniWritten && mW->exposed);
    const QImage before = mW->picture();
    (*mW)->map = PatternMap();
    // Changing the map draws nothing by itself.
    QVERIFY(mW->picture() == before);

    mW->click((*mW)->tbbRefresh);
    QCOMPARE((*mW)->map, PatternMap());
    QVERIFY(mW->picture() == mW->pictureOf(PatternMap()));
    // Without this, a start map that looked like the pattern would let the test pass even if
    // Refresh drew nothing.
    QVERIFY(mW->picture() != before);
}

void TestViewCommands::gridTwice_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("startsOn");
    QTest::newRow("starts on") << GridOnIni << true;
    QTest::newRow("starts off") << GridOffIni << false;
}

void TestViewCommands::gridTwice()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, startsOn);
    mW.emplace(ini);
    QVERIFY(mW->iniWritten && mW->exposed);
    mW->click((*mW)->tbbN3);
    mW->paintCell(0, 0);
    // With (0, 0) this covers two opposite corners of the 26 by 19 map.
    mW->paintCell(25, 18);
    const MapGrid map = (*mW)->map;
    QCOMPARE((*mW)->tbbGrid->isChecked(), startsOn);
    const QImage start = mW->picture();
    QVERIFY(start == PictureOf(**mW, map, startsOn));

    mW->click((*mW)->tbbGrid);
    QCOMPARE((*mW)->tbbGrid->isChecked(), !startsOn);
    QVERIFY(mW->picture() == PictureOf(**mW, map, !startsOn));

    mW->click((*mW)->tbbGrid);
    QCOMPARE((*mW)->tbbGrid->isChecked(), startsOn);
    QVERIFY(mW->picture() == start);
    QCOMPARE((*mW)->map, map);
}

void TestViewCommands::gridFromCodeRunsNothing()
{
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
    const QImage start = mW->picture();
    int clicks = 0;
    // QToolButton emits clicked for a user's click but not for setChecked().
    QObject::connect((*mW)->tbbGrid, &QToolButton::clicked, [&clicks] { ++clicks; });

    (*mW)->tbbGrid->setChecked(false);
    QCOMPARE(clicks, 0);
    QVERIFY(mW->picture() == start);

    // Refresh takes the grid from the button's state, so the unchecked state set from code shows
    // only now.
    mW->click((*mW)->tbbRefresh);
    QVERIFY(mW->picture() == PictureOf(**mW, (*mW)->map, false));
}

void TestViewCommands::commandsLeavePaletteAndStroke_data()
{
    // Rows hold object names, not pointers, because they are built before any window exists.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("New") << "tbbNew" << false;
    QTest::newRow("Open, cancelled") << "tbbOpen" << true;
    QTest::newRow("Save, cancelled") << "tbbSave" << true;
    QTest::newRow("Refresh") << "tbbRefresh" << false;
    QTest::newRow("Grid") << "tbbGrid" << false;
}

void TestViewCommands::commandsLeavePaletteAndStroke()
{
    QFETCH(QString, button);
    QFETCH(bool, dialog);
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
    mW->click((*mW)->tbbN12);
    QToolButton *target = (*mW)->findChild<QToolButton *>(button);
    QVERIFY(target != nullptr);

    // The driver must exist before the click, since a modal dialog would hold it up. Rows without
    // a dialog leave the step unused and expect 0 visits.
    ModalDriver driver({DialogStep{{}, -1, false}});
    mW->click(target);
    QCOMPARE(driver.visits.size(), dialog ? 1 : 0);
    QVERIFY(driver.boxTexts.isEmpty());
    QCOMPARE((*mW)->CurTile, 11);
    QCOMPARE((*mW)->DrawState, TDrawState::Idle);
    QCOMPARE(DownTileButtons(**mW), QList<int>{12});
}

void TestViewCommands::siteButtonOpensAddress()
{
    mW.emplace();
    QVERIFY(mW->iniWritten && mW->exposed);
    const QUrl site(QStringLiteral(VTME_SITE_URL));
    QVERIFY(site.isValid());
    UrlCatcher catcher;
    // The handler takes over every address with this scheme, so no browser opens during the test.
    QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");
    const QImage start = mW->picture();
    const MapGrid map = (*mW)->map;

    ModalDriver driver;
    mW->click((*mW)->tbbWexal);
    // Removed before the checks, because a failed QCOMPARE returns at once and would skip this
    // line.
    QDesktopServices::unsetUrlHandler(site.scheme());
    // Comparing whole lists also catches an address opened twice.
    QCOMPARE(catcher.urls, QList<QUrl>{site});
    QVERIFY(driver.visits.isEmpty() && driver.boxTexts.isEmpty());
    QCOMPARE((*mW)->map, map);
    QVERIFY(mW->picture() == start);
}

QTEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
