/*
 * Connects the editor's widgets to Qt's accessibility layer and reports changed cells to it. A
 * factory supplies the interfaces, and the announcing functions look them up again through Qt. For
 * a bulk change, CellsBefore must be called before the command and its result handed to
 * AnnounceCells afterwards.
 */
#include "editoraccessible.h"

#include "mapaccessible.h"
#include "mapimage.h"
#include "tileaccessible.h"
#include "tilebuttons.h"

#include <QAccessible>

namespace vtme {

namespace {

// Qt asks with each class name of the object, most derived first; an object
// still being constructed shows a base class, which the factory leaves to Qt.
QAccessibleInterface *EditorFactory(const QString &key, QObject *object)
{
    // The cast relies on the name matching exactly; a null answer lets Qt try its other factories.
    if (key == QLatin1String(TileButton::staticMetaObject.className())) {
        return new TileButtonAccessible(static_cast<TileButton *>(object));
    }
    if (key == QLatin1String(MapImage::staticMetaObject.className())) {
        return new MapTableAccessible(static_cast<MapImage *>(object));
    }
    return nullptr;
}

} // namespace

void InstallEditorAccessibility()
{
    // After QApplication's own factory: Qt asks the last installed first.
    static const bool Installed = [] {
        // The static's initializer runs once, so repeated calls do not install the factory again.
        QAccessible::installFactory(EditorFactory);
        return true;
    }();
    static_cast<void>(Installed);
}

void AnnounceCell(MapImage *image, int32_t c, int32_t r)
{
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(image);
    if (table == nullptr || table->tableInterface() == nullptr) {
        return;
    }
    // Qt's table takes the row first, the reverse of this function's column and row.
    if (QAccessibleInterface *cell = table->tableInterface()->cellAt(r, c)) {
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<MapGrid> CellsBefore(const MapGrid &map)
{
    if (!QAccessible::isActive()) {
        return std::nullopt;
    }
    // Returns a copy, so the command's edits do not reach it.
    return map;
}

void AnnounceCells(MapImage *image, const std::optional<MapGrid> &before)
{
    const MapGrid *now = image->map();
    // Without a snapshot there is nothing to compare, so a technology that became active during
    // the command gets no announcement.
    if (!before || now == nullptr || !QAccessible::isActive()) {
        return;
    }
    QAccessibleTableModelChangeEvent event(image, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    // Last row and column are inclusive, hence the minus one.
    event.setLastRow(MapRows - 1);
    event.setFirstColumn(0);
    event.setLastColumn(MapCols - 1);
    QAccessible::updateAccessibility(&event);
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            // Unchanged cells stay silent, so a command that alters three cells sends three name
            // changes.
            if (now->GetCell(c, r) != before->GetCell(c, r)) {
                AnnounceCell(image, c, r);
            }
        }
    }
}

} // namespace vtme
