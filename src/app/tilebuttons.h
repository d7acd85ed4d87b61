#pragma once

#include "map/tiles.h"

#include <QToolButton>

#include <array>

namespace vtme {

class TfrmMain;

// The palette's one table: row i is tile i's button member (tbbN<i+1>) and its
// click handler. The wiring, tileButtons() and the buttons' names all read it.
struct TileButtonRow
{
    QToolButton *TfrmMain::*button;
    void (TfrmMain::*click)();
};
extern const std::array<TileButtonRow, TileCount> TileButtonTable;

// A palette button. Its own class so that screen readers meet it as one
// radio button of the nineteen (see tileaccessible.h), not as the check box
// Qt would make of a checkable tool button: a click never unchecks it.
class TileButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TileButton(int32_t tile, QWidget *parent = nullptr);
    int32_t tile() const { return mTile; }

private:
    int32_t mTile;
};

} // namespace vtme
