#include "app/editoraccessible.h"

#include "app/atspiguard.h"
#include "app/mapaccessible.h"
#include "app/mapimage.h"
#include "app/tileaccessible.h"
#include "app/tilebuttons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollArea>

namespace vtme {

namespace {

// scbMain as a plain box of its child widgets (the viewport, the scroll bars).
// Qt 6.4's own object for a scroll area takes any child index it is asked for
// unchecked, so a GetChildAtIndex past the end from any program on the
// AT-SPI bus would end the editor.
class ScrollBoxAccessible : public QAccessibleWidget
{
public:
    explicit ScrollBoxAccessible(QScrollArea *box) : QAccessibleWidget(box, QAccessible::Client) {}
};

// Qt asks with each class name of the object, most derived first; an object
// still being constructed shows a base class, which the factory leaves to Qt.
QAccessibleInterface *EditorFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(TileButton::staticMetaObject.className())) {
        return new TileButtonAccessible(static_cast<TileButton *>(object));
    }
    if (key == QLatin1String(MapImage::staticMetaObject.className())) {
        return new MapTableAccessible(static_cast<MapImage *>(object));
    }
    if (key == QLatin1String(QScrollArea::staticMetaObject.className())) {
        return new ScrollBoxAccessible(static_cast<QScrollArea *>(object));
    }
    return nullptr;
}

} // namespace

void InstallEditorAccessibility()
{
    // After QApplication's own factory: Qt asks the last installed first.
    static const bool Installed = [] {
        QAccessible::installFactory(EditorFactory);
        InstallAtSpiGuard();
        return true;
    }();
    static_cast<void>(Installed);
}

void AnnounceCell(MapImage *image, int32_t c, int32_t r)
{
    if (!QAccessible::isActive()) {
        return;
    }
    auto *table = dynamic_cast<MapTableAccessible *>(QAccessible::queryAccessibleInterface(image));
    if (table == nullptr) {
        return;
    }
    if (QAccessibleInterface *cell = table->cellOnMap(c, r)) {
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
