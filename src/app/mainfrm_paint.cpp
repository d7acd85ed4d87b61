// The tile palette and mouse painting.
//
// A stroke's life: a left press on the surface starts painting and paints the
// cell under the pointer; while painting, every move and every press of any
// button paints the cell under the pointer again, with no comparison to the
// previous event; any release that reaches the surface ends painting and
// draws the grid lines back. Every press and move shows its cell in the status
// panel, painting or not.

#include "app/mainfrm.h"

#include "app/editoraccessible.h"

#include <QLabel>
#include <QToolButton>

namespace vtme {

namespace {

QString StatusText(int32_t column, int32_t row)
{
    return QStringLiteral(" x, y = ") + QString::number(column) + QLatin1Char(',') +
           QString::number(row);
}

} // namespace

void TfrmMain::tbr()
{
    // setChecked emits toggled, never clicked: no tile handler runs from here.
    for (QToolButton *button : tileButtons()) {
        button->setChecked(false);
    }
}

void TfrmMain::selectTile(int32_t tile)
{
    tbr();
    // Qt has already toggled the clicked button; a click on the button that was
    // down unchecked it, and this checks it again.
    tileButtons()[static_cast<size_t>(tile)]->setChecked(true);
    CurTile = tile;
}

void TfrmMain::tbbN1Click()
{
    selectTile(0);
}
void TfrmMain::tbbN2Click()
{
    selectTile(1);
}
void TfrmMain::tbbN3Click()
{
    selectTile(2);
}
void TfrmMain::tbbN4Click()
{
    selectTile(3);
}
void TfrmMain::tbbN5Click()
{
    selectTile(4);
}
void TfrmMain::tbbN6Click()
{
    selectTile(5);
}
void TfrmMain::tbbN7Click()
{
    selectTile(6);
}
void TfrmMain::tbbN8Click()
{
    selectTile(7);
}
void TfrmMain::tbbN9Click()
{
    selectTile(8);
}
void TfrmMain::tbbN10Click()
{
    selectTile(9);
}
void TfrmMain::tbbN11Click()
{
    selectTile(10);
}
void TfrmMain::tbbN12Click()
{
    selectTile(11);
}
void TfrmMain::tbbN13Click()
{
    selectTile(12);
}
void TfrmMain::tbbN14Click()
{
    selectTile(13);
}
void TfrmMain::tbbN15Click()
{
    selectTile(14);
}
void TfrmMain::tbbN16Click()
{
    selectTile(15);
}
void TfrmMain::tbbN17Click()
{
    selectTile(16);
}
void TfrmMain::tbbN18Click()
{
    selectTile(17);
}
void TfrmMain::tbbN19Click()
{
    selectTile(18);
}

void TfrmMain::imgWorkMouseDown(Qt::MouseButton button, ShiftState shift, int32_t x, int32_t y)
{
    if (button == Qt::LeftButton) {
        DrawState = TDrawState::Painting;
    }
    // A press is handled as a move at its position (guarded there).
    imgWorkMouseMove(shift, x, y);
}

void TfrmMain::imgWorkMouseMove(ShiftState /*shift*/, int32_t x, int32_t y)
{
    guarded([this, x, y] {
        const int32_t column = PixelToCell(x);
        const int32_t row = PixelToCell(y);
        stbMainPanel1->setText(StatusText(column, row));
        if (DrawState != TDrawState::Painting) {
            return;
        }
        // Only a left drag beyond the surface's edges gives a cell off the map,
        // and such a cell paints nothing (its status text still shows). The cell
        // division truncates, so the 31 pixels just left of or above the surface
        // still fall in column or row 0 and do paint that edge cell.
        if (!IsOnMap(column, row) || !surface) {
            return;
        }
        const bool changed = map.GetCell(column, row) != CurTile;
        map.SetCell(column, row, CurTile);
        surface->DrawCell(column, row, CurTile);
        // Moves within one cell paint it again and again; its name changes once.
        if (changed) {
            AnnounceCell(imgWork, column, row);
        }
    });
}

void TfrmMain::imgWorkMouseUp(Qt::MouseButton /*button*/, ShiftState /*shift*/, int32_t /*x*/,
                              int32_t /*y*/)
{
    guarded([this] {
        DrawState = TDrawState::Idle;
        iwg();
    });
}

} // namespace vtme
