/*
 * Presents the map surface to assistive technology as a table: the surface is the table, and its
 * cells, row headers and column headers are small interface objects. The table makes each of these
 * at its first request, registers it with Qt and keeps only its id, so later requests return the
 * same object. Those objects hold a kind, an index and a pointer back to the table, and ask it for
 * tile values, names and screen positions on each query. The table deletes them in its destructor,
 * before their pointer back could dangle.
 */
#include "app/mapaccessible.h"

#include "app/mapimage.h"
#include "map/mapgrid.h"
#include "map/tilenames.h"

namespace vtme {

// One map cell, or one row or column header, of imgWork's table, or the
// stand-in for a cell off the map. It has no object of its own and reads
// everything from the table when asked.
class MapCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    using Part = MapTableAccessible::Part;

    // The meaning of index depends on kind: a row number for RowHeader, a column number for
    // ColumnHeader, a row-by-row position for Cell, and -1 for NoCell.
    MapCellAccessible(const MapTableAccessible *table, Part kind, int index)
        : mTable(table), mKind(kind), mIndex(index)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Headers do not answer as table cells: their index is a plain row or column number, which
        // column() and row() would split wrongly.
        if (type == QAccessible::TableCellInterface &&
            (mKind == Part::Cell || mKind == Part::NoCell)) {
            return static_cast<QAccessibleTableCellInterface *>(this);
        }
        return nullptr;
    }

    bool isValid() const override { return mTable->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mTable->window(); }
    QAccessibleInterface *parent() const override
    {
        return const_cast<MapTableAccessible *>(mTable);
    }
    QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }
    QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // Headers have a name and no other text. NoCell returns before the cell code below, so
        // cellValue is not asked about column -1, row -1.
        switch (mKind) {
        case Part::RowHeader:
            return t == QAccessible::Name ? mTable->rowDescription(mIndex) : QString();
        case Part::ColumnHeader:
            return t == QAccessible::Name ? mTable->columnDescription(mIndex) : QString();
        case Part::NoCell:
            return {};
        case Part::Cell:
            break;
        }
        if (t == QAccessible::Name) {
            return QString::fromStdString(CellName(mTable->cellValue(column(), row())));
        }
        if (t == QAccessible::Description) {
            return QStringLiteral("column ") + QString::number(column()) +
                   QStringLiteral(", row ") + QString::number(row());
        }
        return {};
    }
    void setText(QAccessible::Text /*t*/, const QString & /*text*/) override {}

    QRect rect() const override
    {
        switch (mKind) {
        case Part::RowHeader:
            // A header takes no room on the map. Taking TileSize off the width of the row's first
            // cell leaves a strip of width 0 and full height at the row's left edge; column
            // headers do the same with the height at the top edge.
            return mTable->cellRect(0, mIndex).adjusted(0, 0, -TileSize, 0);
        case Part::ColumnHeader:
            return mTable->cellRect(mIndex, 0).adjusted(0, 0, 0, -TileSize);
        case Part::NoCell:
            return {};
        case Part::Cell:
            break;
        }
        return mTable->cellRect(column(), row());
    }

    QAccessible::Role role() const override
    {
        switch (mKind) {
        case Part::RowHeader:
            return QAccessible::RowHeader;
        case Part::ColumnHeader:
            return QAccessible::ColumnHeader;
        case Part::NoCell:
        case Part::Cell:
            break;
        }
        return QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (mKind == Part::NoCell) {
            state.invisible = true;
            state.offscreen = true;
        } else if (mKind == Part::Cell) {
            const QWidget *image = mTable->widget();
            // This rectangle is in the widget's own coordinates, because visibleRegion is too;
            // cellRect would give screen coordinates, which cannot be intersected with it.
            const QRect local(CellToPixel(column()), CellToPixel(row()), TileSize, TileSize);
            // Scrolled out of the box, or the window not on the screen.
            state.offscreen =
                !image->isVisible() || image->visibleRegion().intersected(local).isEmpty();
        }
        return state;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        return headerList(mTable->columnHeader(column()));
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        return headerList(mTable->rowHeader(row()));
    }
    int columnIndex() const override { return column(); }
    int rowIndex() const override { return row(); }
    int columnExtent() const override { return mKind == Part::NoCell ? 0 : 1; }
    int rowExtent() const override { return mKind == Part::NoCell ? 0 : 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Cells count row by row, as a table's children do; the stand-in is at -1.
    int column() const { return mKind == Part::NoCell ? -1 : mIndex % MapCols; }
    // Index 2 * MapCols + 3, for example, gives column 3 and row 2. This must stay the inverse of
    // the formula in cellOnMap and indexOfChild.
    int row() const { return mKind == Part::NoCell ? -1 : mIndex / MapCols; }
    static QList<QAccessibleInterface *> headerList(QAccessibleInterface *header)
    {
        if (header == nullptr) {
            return {};
        }
        return {header};
    }

    // Not owned; the table outlives its parts because its destructor deletes them.
    const MapTableAccessible *mTable;
    Part mKind;
    int mIndex;
};

MapTableAccessible::MapTableAccessible(MapImage *image)
    : QAccessibleWidget(image, QAccessible::Table)
{}

MapTableAccessible::~MapTableAccessible()
{
    // An id of 0 marks a part that was never requested, so there is nothing to delete for it.
    auto drop = [](const auto &ids) {
        for (QAccessible::Id id : ids) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    };
    drop(mCellIds);
    drop(mRowHeaderIds);
    drop(mColumnHeaderIds);
    drop(std::array<QAccessible::Id, 1>{mNoCellId});
}

void *MapTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface *>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// The id is a reference to the table's own slot for this part, so the registration made here is
// remembered. Kind and index matter only on the first call for a slot; each slot must therefore
// always be used with the same pair.
QAccessibleInterface *MapTableAccessible::part(QAccessible::Id &id, Part kind, int index) const
{
    if (id == 0) {
        id = QAccessible::registerAccessibleInterface(new MapCellAccessible(this, kind, index));
    }
    return QAccessible::accessibleInterface(id);
}

// Without a map every cell reads as 0. The position is not checked here, so callers pass only
// cells on the map.
int32_t MapTableAccessible::cellValue(int32_t c, int32_t r) const
{
    const MapGrid *map = static_cast<const MapImage *>(widget())->map();
    return map != nullptr ? map->GetCell(c, r) : 0;
}

QRect MapTableAccessible::cellRect(int32_t c, int32_t r) const
{
    // The origin is mapped on each call, so the result follows scrolling and window moves.
    const QPoint origin = widget()->mapToGlobal(QPoint(0, 0));
    return {origin + QPoint(CellToPixel(c), CellToPixel(r)), QSize(TileSize, TileSize)};
}

QAccessibleInterface *MapTableAccessible::rowHeader(int row) const
{
    if (row < 0 || row >= MapRows) {
        return nullptr;
    }
    return part(mRowHeaderIds[static_cast<size_t>(row)], Part::RowHeader, row);
}

QAccessibleInterface *MapTableAccessible::columnHeader(int column) const
{
    if (column < 0 || column >= MapCols) {
        return nullptr;
    }
    return part(mColumnHeaderIds[static_cast<size_t>(column)], Part::ColumnHeader, column);
}

int MapTableAccessible::childCount() const
{
    return CellCount;
}

QAccessibleInterface *MapTableAccessible::child(int index) const
{
    if (index < 0 || index >= CellCount) {
        return nullptr;
    }
    return part(mCellIds[static_cast<size_t>(index)], Part::Cell, index);
}

int MapTableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The parent and role tests come before the cast below. Headers also have this table as
    // parent, and only their role tells them apart from cells.
    if (child == nullptr || child->parent() != this || child->role() != QAccessible::Cell) {
        return -1;
    }
    // Only this table's cells name it as their parent; the stand-in is no child.
    const auto *cell = static_cast<const MapCellAccessible *>(child);
    if (!IsOnMap(cell->columnIndex(), cell->rowIndex())) {
        return -1;
    }
    return cell->rowIndex() * MapCols + cell->columnIndex();
}

QAccessibleInterface *MapTableAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    // Points outside the widget must be rejected before the division into cells, which truncates
    // toward zero: a local x of -5 would otherwise land in column 0.
    if (!widget()->rect().contains(local)) {
        return nullptr;
    }
    return cellOnMap(PixelToCell(local.x()), PixelToCell(local.y()));
}

QAccessibleInterface *MapTableAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface *MapTableAccessible::summary() const
{
    return nullptr;
}

// Takes column first, then row, unlike cellAt. The range check on both is needed because a column
// equal to MapCols would otherwise give the index of the next row's first cell.
QAccessibleInterface *MapTableAccessible::cellOnMap(int32_t c, int32_t r) const
{
    if (!IsOnMap(c, r)) {
        return nullptr;
    }
    return child(r * MapCols + c);
}

QAccessibleInterface *MapTableAccessible::cellAt(int row, int column) const
{
    if (QAccessibleInterface *cell = cellOnMap(column, row)) {
        return cell;
    }
    return part(mNoCellId, Part::NoCell, -1);
}

// The table has no selection: the queries here and below report nothing selected, and the select
// and unselect calls return false to say that nothing was done.
int MapTableAccessible::selectedCellCount() const
{
    return 0;
}

QList<QAccessibleInterface *> MapTableAccessible::selectedCells() const
{
    return {};
}

// Columns count from 0, as in the status panel. The text also serves as the column header's name.
QString MapTableAccessible::columnDescription(int column) const
{
    if (column < 0 || column >= MapCols) {
        return {};
    }
    return QStringLiteral("Column ") + QString::number(column);
}

QString MapTableAccessible::rowDescription(int row) const
{
    if (row < 0 || row >= MapRows) {
        return {};
    }
    return QStringLiteral("Row ") + QString::number(row);
}

int MapTableAccessible::selectedColumnCount() const
{
    return 0;
}

int MapTableAccessible::selectedRowCount() const
{
    return 0;
}

int MapTableAccessible::columnCount() const
{
    return MapCols;
}

int MapTableAccessible::rowCount() const
{
    return MapRows;
}

QList<int> MapTableAccessible::selectedColumns() const
{
    return {};
}

QList<int> MapTableAccessible::selectedRows() const
{
    return {};
}

bool MapTableAccessible::isColumnSelected(int /*column*/) const
{
    return false;
}

bool MapTableAccessible::isRowSelected(int /*row*/) const
{
    return false;
}

bool MapTableAccessible::selectRow(int /*row*/)
{
    return false;
}

bool MapTableAccessible::selectColumn(int /*column*/)
{
    return false;
}

bool MapTableAccessible::unselectRow(int /*row*/)
{
    return false;
}

bool MapTableAccessible::unselectColumn(int /*column*/)
{
    return false;
}

void MapTableAccessible::modelChange(QAccessibleTableModelChangeEvent * /*event*/)
{
    // The cells read the map when asked: nothing is held that could go stale.
}

} // namespace vtme
