#include "app/tilebuttons.h"

#include "app/mainfrm.h"

namespace vtme {

// One row a line, in palette order.
// clang-format off
const std::array<TileButtonRow, TileCount> TileButtonTable = {{
    {&TfrmMain::tbbN1, &TfrmMain::tbbN1Click},
    {&TfrmMain::tbbN2, &TfrmMain::tbbN2Click},
    {&TfrmMain::tbbN3, &TfrmMain::tbbN3Click},
    {&TfrmMain::tbbN4, &TfrmMain::tbbN4Click},
    {&TfrmMain::tbbN5, &TfrmMain::tbbN5Click},
    {&TfrmMain::tbbN6, &TfrmMain::tbbN6Click},
    {&TfrmMain::tbbN7, &TfrmMain::tbbN7Click},
    {&TfrmMain::tbbN8, &TfrmMain::tbbN8Click},
    {&TfrmMain::tbbN9, &TfrmMain::tbbN9Click},
    {&TfrmMain::tbbN10, &TfrmMain::tbbN10Click},
    {&TfrmMain::tbbN11, &TfrmMain::tbbN11Click},
    {&TfrmMain::tbbN12, &TfrmMain::tbbN12Click},
    {&TfrmMain::tbbN13, &TfrmMain::tbbN13Click},
    {&TfrmMain::tbbN14, &TfrmMain::tbbN14Click},
    {&TfrmMain::tbbN15, &TfrmMain::tbbN15Click},
    {&TfrmMain::tbbN16, &TfrmMain::tbbN16Click},
    {&TfrmMain::tbbN17, &TfrmMain::tbbN17Click},
    {&TfrmMain::tbbN18, &TfrmMain::tbbN18Click},
    {&TfrmMain::tbbN19, &TfrmMain::tbbN19Click},
}};
// clang-format on

TileButton::TileButton(int32_t tile, QWidget *parent) : QToolButton(parent), mTile(tile) {}

} // namespace vtme
