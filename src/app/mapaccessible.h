#pragma once

#include "map/tiles.h"

#include <QAccessibleWidget>

#include <array>
#include <cstdint>

namespace vtme {

class MapImage;
class MapCellAccessible;

// imgWork as a screen reader meets it: a table of MapRows rows and MapCols
// columns, one table cell per map cell, named after the tile the cell holds
// as the map holds it now (see CellName), described by its column and row.
// Row and column headers read "Row N" and "Column N", counted from 0 as the
// status text counts. The table's own name and description are imgWork's.
// Nothing here is selectable: the table only reads.
//
// Off the map (a row, column or index out of range) the table answers with no
// place: no child, no header, an empty description, and from cellAt a stand-in
// cell with no name, no place (row and column -1) and no extent, never a null.
// Qt's AT-SPI bridge reads through cellAt's answer unchecked for several of the
// calls any program on the bus may make, and a null there ends the editor.
class MapTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit MapTableAccessible(MapImage *image);
    ~MapTableAccessible() override;

    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The value in the cell at column c, row r, read from the map now.
    int32_t cellValue(int32_t c, int32_t r) const;
    // The cell's rectangle on the screen.
    QRect cellRect(int32_t c, int32_t r) const;
    QAccessibleInterface *rowHeader(int row) const;
    QAccessibleInterface *columnHeader(int column) const;
    // The cell at column c, row r, or null off the map (unlike cellAt).
    QAccessibleInterface *cellOnMap(int32_t c, int32_t r) const;

private:
    friend class MapCellAccessible;
    // Made when first asked for and registered with QAccessible, which owns
    // them until this table deletes them. 0: not made yet.
    enum class Part { Cell, RowHeader, ColumnHeader, NoCell };
    QAccessibleInterface *part(QAccessible::Id &id, Part kind, int index) const;
    mutable std::array<QAccessible::Id, CellCount> mCellIds{};
    mutable std::array<QAccessible::Id, MapRows> mRowHeaderIds{};
    mutable std::array<QAccessible::Id, MapCols> mColumnHeaderIds{};
    mutable QAccessible::Id mNoCellId = 0;
};

} // namespace vtme
