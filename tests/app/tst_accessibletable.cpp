// What a screen reader reads of the window through QAccessible, offscreen: the
// map as a table of its cells named after their tiles, read from the map as it
// is now; and the tile buttons as radio buttons whose action is a click. (The
// offscreen platform has no assistive technology: the events for changed
// cells are seen on the AT-SPI bus, in tests/a11y.)
#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "mapcases.h"
#include "windowharness.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace vtme;
using namespace vtme::test;

namespace {

QAccessibleTableInterface *TableOf(const EditorWindow &w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w->imgWork);
    return face != nullptr ? face->tableInterface() : nullptr;
}

QString NameAt(QAccessibleTableInterface *table, int c, int r)
{
    QAccessibleInterface *cell = table->cellAt(r, c);
    return cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

} // namespace

class TestAccessibleTable : public QObject
{
    Q_OBJECT

private slots:
    void tableShape();
    void offTheMapNamesNoPlace_data();
    void offTheMapNamesNoPlace();
    void cellsReadTheMap();
    void cellsAfterOpen_data();
    void cellsAfterOpen();
    void tileButtonsAreRadioButtons();
    void cellsOutOfViewAreNotShowing();
};

void TestAccessibleTable::tableShape()
{
    EditorWindow w;
    QVERIFY(w.ok);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w->imgWork);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Table);
    QCOMPARE(face->text(QAccessible::Name), QString("Map"));
    QAccessibleTableInterface *table = face->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 19);
    QCOMPARE(table->columnCount(), 26);
    QCOMPARE(face->childCount(), 494);
    for (int index : {-1, 494, 2147483647, -2147483647 - 1}) {
        QCOMPARE(face->child(index), nullptr);
    }

    // Headers count from 0, as the status text does.
    QCOMPARE(table->rowDescription(0), QString("Row 0"));
    QCOMPARE(table->columnDescription(25), QString("Column 25"));

    // After start-up every cell holds grass; each names its place.
    for (int r = 0; r < 19; ++r) {
        for (int c = 0; c < 26; ++c) {
            QAccessibleInterface *cell = table->cellAt(r, c);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), QString("Grass"));
            QCOMPARE(cell->parent(), face);
            QCOMPARE(face->indexOfChild(cell), r * 26 + c);
            QCOMPARE(face->child(r * 26 + c), cell);
            QAccessibleTableCellInterface *place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->columnIndex(), c);
            QCOMPARE(place->rowIndex(), r);
            QCOMPARE(place->table(), face);
        }
    }
    QAccessibleInterface *cell = table->cellAt(2, 4);
    QCOMPARE(cell->text(QAccessible::Description), QString("column 4, row 2"));
    const QList<QAccessibleInterface *> rowHeads = cell->tableCellInterface()->rowHeaderCells();
    const QList<QAccessibleInterface *> columnHeads =
        cell->tableCellInterface()->columnHeaderCells();
    QCOMPARE(rowHeads.size(), 1);
    QCOMPARE(columnHeads.size(), 1);
    QCOMPARE(rowHeads[0]->text(QAccessible::Name), QString("Row 2"));
    QCOMPARE(rowHeads[0]->role(), QAccessible::RowHeader);
    QCOMPARE(columnHeads[0]->text(QAccessible::Name), QString("Column 4"));
    QCOMPARE(columnHeads[0]->role(), QAccessible::ColumnHeader);

    // The cell's square on the screen, and the cell found at a point of it.
    const QPoint origin = w->imgWork->mapToGlobal(QPoint(0, 0));
    QCOMPARE(cell->rect(), QRect(origin + QPoint(4 * 32, 2 * 32), QSize(32, 32)));
    QCOMPARE(face->childAt(origin.x() + 4 * 32 + 31, origin.y() + 2 * 32), cell);
    QCOMPARE(face->childAt(origin.x() - 1, origin.y()), nullptr);
}

void TestAccessibleTable::offTheMapNamesNoPlace_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    constexpr int Max = 2147483647;
    constexpr int Min = -2147483647 - 1;
    QTest::newRow("-1,-1") << -1 << -1;
    QTest::newRow("row -1") << -1 << 0;
    QTest::newRow("column -1") << 0 << -1;
    QTest::newRow("row 19") << 19 << 0;
    QTest::newRow("column 26") << 0 << 26;
    QTest::newRow("19,26") << 19 << 26;
    QTest::newRow("int max") << Max << Max;
    QTest::newRow("int min") << Min << Min;
    QTest::newRow("min, 0") << Min << 0;
}

// Qt's AT-SPI bridge reads through cellAt's answer unchecked: off the map it
// gets a stand-in that answers like a cell of no place, never a null.
void TestAccessibleTable::offTheMapNamesNoPlace()
{
    QFETCH(int, row);
    QFETCH(int, column);
    EditorWindow w;
    QVERIFY(w.ok);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w->imgWork);
    QAccessibleTableInterface *table = face->tableInterface();
    QAccessibleInterface *none = table->cellAt(row, column);
    QVERIFY(none);
    QVERIFY(none->isValid());
    QAccessibleTableCellInterface *place = none->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), -1);
    QCOMPARE(place->columnIndex(), -1);
    QCOMPARE(place->rowExtent(), 0);
    QCOMPARE(place->columnExtent(), 0);
    QVERIFY(!place->isSelected());
    QVERIFY(place->rowHeaderCells().isEmpty());
    QVERIFY(place->columnHeaderCells().isEmpty());
    QCOMPARE(none->text(QAccessible::Name), QString());
    QCOMPARE(none->text(QAccessible::Description), QString());
    QVERIFY(none->rect().isEmpty());
    QVERIFY(none->state().invisible);
    QCOMPARE(face->indexOfChild(none), -1);
    QCOMPARE(table->rowDescription(row), row >= 0 && row < 19 ? QString("Row 0") : QString());
    QCOMPARE(table->columnDescription(column),
             column >= 0 && column < 26 ? QString("Column 0") : QString());
}

void TestAccessibleTable::cellsReadTheMap()
{
    EditorWindow w;
    QVERIFY(w.ok);
    QAccessibleTableInterface *table = TableOf(w);
    QVERIFY(table);
    const struct
    {
        int value;
        const char *name;
    } cases[] = {
        {0, "Bare ground"},
        {2, "Water"},
        {7, "Water, grass in the top-left corner"},
        {18, "Water, mound of ground, right half"},
        {19, "No tile (value 19)"},
        {-1, "No tile (value -1)"},
        {2147483647, "No tile (value 2147483647)"},
        {-2147483647 - 1, "No tile (value -2147483648)"},
    };
    // Straight from the map: nothing is held that a change could leave behind.
    for (const auto &one : cases) {
        w->map.SetCell(25, 18, one.value);
        QCOMPARE(NameAt(table, 25, 18), QString(one.name));
    }
    // A cell a stroke painted reads the tile's button name.
    w->tbbN9->click();
    w.paintCell(3, 1);
    QCOMPARE(NameAt(table, 3, 1), QString("Water, grass in the top-right corner"));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(w->tbbN9);
    QCOMPARE(NameAt(table, 3, 1), button->text(QAccessible::Name));
}

void TestAccessibleTable::cellsAfterOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cellsRead"); // the rest keep New's grass
    // Line k + 1 fills cell k % 26, k / 26 with k: row 0 holds tiles 0 to 18, the rest no tile.
    QTest::newRow("every tile") << CountingMap(" ", "  ", "\r\n") << 494;
    QTest::newRow("fails on line 100") << CountingMap("", "", "\n", 99) + " 1.5 \n" << 99;
}

void TestAccessibleTable::cellsAfterOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cellsRead);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.map"));
    QVERIFY(WriteFile(path, bytes));
    EditorWindow w;
    QVERIFY(w.ok);
    ModalDriver driver({DialogStep{path}});
    w.click(w->tbbOpen);
    QVERIFY(driver.clean());
    QCOMPARE(driver.boxTexts.size(), cellsRead < 494 ? 1 : 0);
    QAccessibleTableInterface *table = TableOf(w);
    QVERIFY(table);
    for (int c = 0; c < 26; ++c) {
        for (int r = 0; r < 19; ++r) {
            const int k = r * 26 + c;
            const QString expected = k >= cellsRead ? QString("Grass")
                                     : k < 19       ? w->tileButtons()[k]->accessibleName()
                                                    : QString("No tile (value %1)").arg(k);
            QCOMPARE(NameAt(table, c, r), expected);
        }
    }
}

void TestAccessibleTable::tileButtonsAreRadioButtons()
{
    EditorWindow w;
    QVERIFY(w.ok);
    const auto buttons = w->tileButtons();
    // Each button once (its own handler, its own tile), then the one down again.
    QList<int> order{4};
    for (int k = 0; k < 19; ++k) {
        order << k;
    }
    order << 18;
    for (int k : order) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(buttons[k]);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::RadioButton);
        QCOMPARE(face->text(QAccessible::Name), w->tileButtons()[k]->accessibleName());
        QAccessibleActionInterface *actions = face->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The action is a click: the handler runs, this one alone is down.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w->CurTile, k);
        for (int i = 0; i < 19; ++i) {
            QAccessibleInterface *other = QAccessible::queryAccessibleInterface(buttons[i]);
            QCOMPARE(other->state().checked, i == k);
            QCOMPARE(buttons[i]->isChecked(), i == k);
            QVERIFY(other->state().checkable);
        }
    }
    // The Grid button stays a toggle.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(w->tbbGrid);
    QCOMPARE(grid->role(), QAccessible::CheckBox);
    QVERIFY(grid->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    // The four tool bars are named.
    for (QToolBar *bar : w->cbrMainBands()) {
        QVERIFY(!QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).isEmpty());
    }
}

// A cell is showing while any of its square is in the scroll box's view: a
// screen reader's review and mouse review skip the ones that are not.
void TestAccessibleTable::cellsOutOfViewAreNotShowing()
{
    EditorWindow w;
    QVERIFY(w.ok);
    w->resize(420, 360);
    QApplication::processEvents();
    QAccessibleTableInterface *table = TableOf(w);
    QVERIFY(table);
    auto showing = [&](int c, int r) { return !table->cellAt(r, c)->state().offscreen; };
    auto inView = [&](int c, int r) {
        return w->imgWork->visibleRegion().intersects(QRect(c * 32, r * 32, 32, 32));
    };
    QVERIFY(inView(0, 0));
    QVERIFY(!inView(25, 18));
    for (int pass = 0; pass < 2; ++pass) {
        int shown = 0;
        for (int r = 0; r < 19; ++r) {
            for (int c = 0; c < 26; ++c) {
                QCOMPARE(showing(c, r), inView(c, r));
                shown += showing(c, r) ? 1 : 0;
            }
        }
        QVERIFY(shown > 0 && shown < 494);
        QCOMPARE(showing(0, 0), pass == 0);
        QCOMPARE(showing(25, 18), pass == 1);
        w.scrollToEnd();
    }
    // A hidden window shows no cell.
    w->hide();
    QVERIFY(!showing(0, 0) && !showing(25, 18));
}

QTEST_MAIN(TestAccessibleTable)
#include "tst_accessibletable.moc"
