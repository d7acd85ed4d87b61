// The tile palette and the status text: which tile button is down, CurTile, and
// the column and row shown while the pointer moves over the surface.
#include "windowharness.h"

#include <QSignalSpy>
#include <QToolButton>

#include <optional>

using namespace vtme;
using namespace vtme::test;

class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpSelection();
    void tileButton_data();
    void tileButton();
    void tbrRaisesNoClick();
    void statusWithoutButton_data();
    void statusWithoutButton();

private:
    std::optional<EditorWindow> mW;
    QList<int> downButtons() const; // numbers 1 to 19 of the checked tile buttons
};

void TestPalette::initTestCase()
{
    QVERIFY(WriteIni(GridOnIni));
}

void TestPalette::init()
{
    mW.emplace();
    QVERIFY(mW->ok);
}

void TestPalette::cleanup()
{
    mW.reset();
}

QList<int> TestPalette::downButtons() const
{
    QList<int> down;
    const auto buttons = (*mW)->tileButtons();
    for (int i = 0; i < TileCount; ++i) {
        if (buttons[size_t(i)]->isChecked()) {
            down << i + 1;
        }
    }
    return down;
}

void TestPalette::startUpSelection()
{
    QCOMPARE(downButtons(), QList<int>{1});
    QCOMPARE((*mW)->CurTile, 0);
    QCOMPARE(mW->status(), QStringLiteral("0;0"));
    QCOMPARE((*mW)->map.GetCell(3, 2), 1);

    mW->click(Qt::LeftButton, QPoint(100, 70));
    QCOMPARE((*mW)->map.GetCell(3, 2), 0);
    QVERIFY(SquareIs(mW->surface(), 3, 2, (*mW)->imlTiles.prepared(0), Lines::On));
    QCOMPARE((*mW)->DrawState, TDrawState::Idle);
}

void TestPalette::tileButton_data()
{
    QTest::addColumn<int>("number");
    for (int k = 1; k <= TileCount; ++k) {
        QTest::addRow("tbbN%d", k) << k;
    }
}

void TestPalette::tileButton()
{
    QFETCH(int, number);
    QToolButton *button = (*mW)->tileButtons()[size_t(number - 1)];
    const QImage before = mW->surface();
    const MapGrid map = (*mW)->map;

    // The second click lands on the button that is down already: it must stay down.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(downButtons(), QList<int>{number});
        QCOMPARE((*mW)->CurTile, number - 1);
    }
    QVERIFY((*mW)->map == map);
    QVERIFY(mW->surface() == before);
    QCOMPARE((*mW)->DrawState, TDrawState::Idle);

    // The selection is what a stroke paints.
    mW->click(Qt::LeftButton, CellPixel(7, 5, 10, 10));
    QCOMPARE((*mW)->map.GetCell(7, 5), number - 1);
}

void TestPalette::tbrRaisesNoClick()
{
    QTest::mouseClick((*mW)->tbbN8, Qt::LeftButton);
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QToolButton *button : (*mW)->tileButtons()) {
        spies << std::make_shared<QSignalSpy>(button, &QToolButton::clicked);
    }
    (*mW)->tbr();
    QVERIFY(downButtons().isEmpty());
    QCOMPARE((*mW)->CurTile, 7);
    for (const auto &spy : spies) {
        QCOMPARE(spy->count(), 0);
    }
}

void TestPalette::statusWithoutButton_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("text");
    QTest::newRow("0,0") << QPoint(0, 0) << " x, y = 0,0";
    QTest::newRow("31,31") << QPoint(31, 31) << " x, y = 0,0";
    QTest::newRow("32,32") << QPoint(32, 32) << " x, y = 1,1";
    QTest::newRow("40,70") << QPoint(40, 70) << " x, y = 1,2";
    QTest::newRow("831,607") << QPoint(831, 607) << " x, y = 25,18";
    QTest::newRow("800,0") << QPoint(800, 0) << " x, y = 25,0";
    QTest::newRow("0,607") << QPoint(0, 607) << " x, y = 0,18";
}

void TestPalette::statusWithoutButton()
{
    QFETCH(QPoint, pixel);
    QFETCH(QString, text);
    // Without a button only the visible part reports: bring the pixel into view.
    (*mW)->scbMain->ensureVisible(pixel.x() + 8, pixel.y() + 8, 1, 1);
    QApplication::processEvents();
    QVERIFY(mW->visible(pixel));
    const QImage before = mW->surface();
    const MapGrid map = (*mW)->map;

    mW->move(pixel);
    QCOMPARE(mW->status(), text);
    QVERIFY((*mW)->map == map);
    QVERIFY(mW->surface() == before);

    // Leaving the surface without a drag keeps the last text.
    mW->move(QPoint(-4, -4));
    QCOMPARE(mW->status(), text);
}

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
