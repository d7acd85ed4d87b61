#pragma once

#include "app/shiftstate.h"
#include "map/mapgrid.h"
#include "view/mapsurface.h"
#include "view/tileset.h"

#include <QIcon>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vtme {

class MapImage;
class FrameWatch;
class HoverWatch;

enum class TDrawState { Idle, Painting };

// The editor's one window. Creating it builds every control and runs the
// start-up sequence FormCreate; errors there show in the error box before the
// window is shown, and the window still works.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // --- Controls, in creation order. Public so tests can reach them. ---
    // The cool bar: its four bands are tool bars in the window's top area.
    QToolBar *tbrIO = nullptr;     // band 0
    QToolBar *tbrSite = nullptr;   // band 1, shares the first row; the settings may hide it
    QToolBar *tbrTiles1 = nullptr; // band 2
    QToolBar *tbrTiles2 = nullptr; // band 3
    std::array<QToolBar *, 4> cbrMainBands() const
    {
        return {tbrIO, tbrSite, tbrTiles1, tbrTiles2};
    }

    QToolButton *tbbNew = nullptr;
    QToolButton *tbbOpen = nullptr;
    QToolButton *tbbSave = nullptr;
    QAction *ToolButton1 = nullptr; // separator
    QToolButton *tbbRefresh = nullptr;
    QAction *ToolButton3 = nullptr; // separator
    QToolButton *tbbGrid = nullptr; // latching: checked means grid lines on

    QToolButton *tbbN1 = nullptr, *tbbN2 = nullptr, *tbbN3 = nullptr, *tbbN4 = nullptr,
                *tbbN5 = nullptr, *tbbN6 = nullptr, *tbbN7 = nullptr, *tbbN8 = nullptr,
                *tbbN9 = nullptr, *tbbN10 = nullptr, *tbbN11 = nullptr, *tbbN12 = nullptr,
                *tbbN13 = nullptr, *tbbN14 = nullptr, *tbbN15 = nullptr, *tbbN16 = nullptr,
                *tbbN17 = nullptr, *tbbN18 = nullptr, *tbbN19 = nullptr;
    // tbbN1 .. tbbN19 in order (TileButtonTable): tile button i selects tile i.
    std::array<QToolButton *, TileCount> tileButtons() const;

    QToolButton *tbbWexal = nullptr;

    QScrollArea *scbMain = nullptr;
    MapImage *imgWork = nullptr;
    QLabel *Label1 = nullptr;
    QStatusBar *stbMain = nullptr;
    QLabel *stbMainPanel0 = nullptr; // credit line, x 0 to 500
    QLabel *stbMainPanel1 = nullptr; // status text, the rest of the bar

    // Each made by fileDialog at its first use (Open or Save), then kept for the run.
    QFileDialog *cdlSave = nullptr;
    QFileDialog *cdlOpen = nullptr;

    // The image sets: the tile set; the five tool bar icons of tbrIO (New, Open,
    // Save, Refresh, Grid); the site banner of tbrSite.
    TileSet imlTiles;
    std::array<QIcon, 5> imlIO;
    std::array<QIcon, 1> imlWexal;

    // --- State, one of each for the whole run. ---
    MapGrid map;
    int32_t CurTile = 0;
    TDrawState DrawState = TDrawState::Idle;
    int32_t GridColor = 0;               // 0x00BBGGRR, or a system color when negative
    std::unique_ptr<MapSurface> surface; // made by CreateMapSurface

    // --- Start-up (mainfrm.cpp, loadini.cpp) ---
    void FormCreate();
    void CreateMapSurface();
    void LoadIni();

    // --- Drawing helpers ---
    void iwr(); // redraw every cell
    void iwg(); // grid lines, when tbbGrid is down
    // iwr then iwg, in one pass over the surface when the grid is on.
    void redrawMap();

    // --- Palette and mouse (mainfrm_paint.cpp) ---
    void tbr(); // every tile button up, raising no click
    void tbbN1Click();
    void tbbN2Click();
    void tbbN3Click();
    void tbbN4Click();
    void tbbN5Click();
    void tbbN6Click();
    void tbbN7Click();
    void tbbN8Click();
    void tbbN9Click();
    void tbbN10Click();
    void tbbN11Click();
    void tbbN12Click();
    void tbbN13Click();
    void tbbN14Click();
    void tbbN15Click();
    void tbbN16Click();
    void tbbN17Click();
    void tbbN18Click();
    void tbbN19Click();
    void imgWorkMouseDown(Qt::MouseButton button, ShiftState shift, int32_t x, int32_t y);
    void imgWorkMouseMove(ShiftState shift, int32_t x, int32_t y);
    void imgWorkMouseUp(Qt::MouseButton button, ShiftState shift, int32_t x, int32_t y);

    // --- Toolbar commands (mainfrm_commands.cpp) ---
    void tbbNewClick();
    void tbbOpenClick();
    void tbbSaveClick();
    void tbbRefreshClick();
    void tbbGridClick();
    void tbbWexalClick();

    // Runs one handler's body; an EditorError (or any std::exception) ends it and
    // shows the error box. No exception leaves a handler.
    void guarded(const std::function<void()> &body);
    // The error box; a drag in progress on the surface ends first, as a left
    // release at -1, -1.
    void showError(const std::string &message, const std::string &note = {});

protected:
    // No tool bar menu: it would let the user hide or re-show bands.
    QMenu *createPopupMenu() override;
    // Hands the window's events to its FrameWatch and HoverWatch.
    bool event(QEvent *event) override;

private:
    // Helpers and members private to one file are declared below, grouped by file.
    // --- mainfrm.cpp ---
    void createControls();
    void createCoolBar();
    void createScrollBox();
    void createStatusBar();
    void applyWindowDesign();
    // Frame-following (framewatch.h) and the stale hover mark after a modal
    // window (hoverwatch.h).
    FrameWatch *mFrameWatch = nullptr;
    HoverWatch *mHoverWatch = nullptr;
    // --- mainfrm_paint.cpp ---
    void selectTile(int32_t tile);
    // --- mainfrm_commands.cpp ---
    // cdlOpen (open true) or cdlSave, made at its first use.
    QFileDialog *fileDialog(bool open);
    // What one file dialog offers when it opens: the name and filter entry last
    // confirmed in it (none and the first entry before the first confirmation).
    struct DialogMemory
    {
        QString fileName;
        QString nameFilter;
        QString startFolder;
    };
    // Shows dialog offering memory; on confirmation updates memory and returns the
    // chosen name as a local path. A cancel returns nothing and changes nothing.
    std::optional<std::string> runFileDialog(QFileDialog *dialog, DialogMemory &memory);
    DialogMemory mOpenMemory;
    DialogMemory mSaveMemory;
};

} // namespace vtme
