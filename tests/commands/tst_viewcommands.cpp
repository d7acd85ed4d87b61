// New, Refresh, Grid and the site button on the real window, and what no
// command may touch: the palette selection and the painting state.
#include "windowharness.h"

#include <QDesktopServices>
#include <QUrl>

#include <optional>

using namespace vtme;
using namespace vtme::test;

namespace {

QList<int> downTileButtons(const TfrmMain &w)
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
    void open(const QUrl &url) { urls << url; }
};

class TestViewCommands : public QObject
{
    Q_OBJECT

private slots:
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
    std::optional<EditorWindow> w;
};

void TestViewCommands::cleanup()
{
    w.reset();
}

void TestViewCommands::newFillsWithTile1()
{
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
    (*w)->map = PatternMap();
    w->click((*w)->tbbRefresh);
    QCOMPARE((*w)->map, PatternMap());

    w->click((*w)->tbbNew);
    MapGrid ones;
    ones.FillMap(1);
    QCOMPARE((*w)->map, ones);
    QVERIFY(w->picture() == w->pictureOf(ones));
    QVERIFY((*w)->tbbGrid->isChecked());
}

void TestViewCommands::newKeepsPalette()
{
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
    w->click((*w)->tbbN5);
    QCOMPARE((*w)->CurTile, 4);

    w->click((*w)->tbbNew);
    QCOMPARE((*w)->CurTile, 4);
    QCOMPARE(downTileButtons(**w), QList<int>{5});
    w->paintCell(3, 2);
    QCOMPARE((*w)->map.GetCell(3, 2), 4);
    QCOMPARE((*w)->map.GetCell(2, 2), 1);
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
    w.emplace(ini);
    QVERIFY(w->iniWritten && w->exposed);
    const QImage before = w->picture();
    (*w)->map = PatternMap();
    // Changing the map draws nothing by itself.
    QVERIFY(w->picture() == before);

    w->click((*w)->tbbRefresh);
    QCOMPARE((*w)->map, PatternMap());
    QVERIFY(w->picture() == w->pictureOf(PatternMap()));
    QVERIFY(w->picture() != before);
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
    w.emplace(ini);
    QVERIFY(w->iniWritten && w->exposed);
    w->click((*w)->tbbN3);
    w->paintCell(0, 0);
    w->paintCell(25, 18);
    const MapGrid map = (*w)->map;
    QCOMPARE((*w)->tbbGrid->isChecked(), startsOn);
    const QImage start = w->picture();
    QVERIFY(start == pictureOf(**w, map, startsOn));

    w->click((*w)->tbbGrid);
    QCOMPARE((*w)->tbbGrid->isChecked(), !startsOn);
    QVERIFY(w->picture() == pictureOf(**w, map, !startsOn));

    w->click((*w)->tbbGrid);
    QCOMPARE((*w)->tbbGrid->isChecked(), startsOn);
    QVERIFY(w->picture() == start);
    QCOMPARE((*w)->map, map);
}

void TestViewCommands::gridFromCodeRunsNothing()
{
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
    const QImage start = w->picture();
    int clicks = 0;
    QObject::connect((*w)->tbbGrid, &QToolButton::clicked, [&clicks] { ++clicks; });

    (*w)->tbbGrid->setChecked(false);
    QCOMPARE(clicks, 0);
    QVERIFY(w->picture() == start);

    w->click((*w)->tbbRefresh);
    QVERIFY(w->picture() == pictureOf(**w, (*w)->map, false));
}

void TestViewCommands::commandsLeavePaletteAndStroke_data()
{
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
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
    w->click((*w)->tbbN12);
    QToolButton *target = (*w)->findChild<QToolButton *>(button);
    QVERIFY(target != nullptr);

    ModalDriver driver({DialogStep{{}, -1, false}});
    w->click(target);
    QCOMPARE(driver.visits.size(), dialog ? 1 : 0);
    QVERIFY(driver.boxTexts.isEmpty());
    QCOMPARE((*w)->CurTile, 11);
    QCOMPARE((*w)->DrawState, TDrawState::Idle);
    QCOMPARE(downTileButtons(**w), QList<int>{12});
}

void TestViewCommands::siteButtonOpensAddress()
{
    w.emplace();
    QVERIFY(w->iniWritten && w->exposed);
    const QUrl site(QStringLiteral(VTME_SITE_URL));
    QVERIFY(site.isValid());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");
    const QImage start = w->picture();
    const MapGrid map = (*w)->map;

    ModalDriver driver;
    w->click((*w)->tbbWexal);
    QDesktopServices::unsetUrlHandler(site.scheme());
    QCOMPARE(catcher.urls, QList<QUrl>{site});
    QVERIFY(driver.visits.isEmpty() && driver.boxTexts.isEmpty());
    QCOMPARE((*w)->map, map);
    QVERIFY(w->picture() == start);
}

QTEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
