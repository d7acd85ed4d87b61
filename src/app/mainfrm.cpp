#include "app/mainfrm.h"

#include "app/coolband.h"
#include "app/editoraccessible.h"
#include "app/errorbox.h"
#include "app/framewatch.h"
#include "app/hoverwatch.h"
#include "app/mapimage.h"
#include "app/panelstatusbar.h"
#include "app/pixelicon.h"
#include "app/tilebuttons.h"
#include "io/editorerror.h"
#include "map/tilenames.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

#include <exception>
#include <string>

namespace vtme {

namespace {

// The window as designed, in pixels at 96 dpi.
constexpr QSize ClientSize(792, 566);
constexpr int FontPixels = 11;

constexpr QSize IoButtonSize(38, 35);
constexpr QSize IoIconSize(23, 24);
constexpr QSize TileButtonSize(39, 38);
constexpr QSize SiteButtonSize(95, 37);
constexpr QSize SiteBannerSize(88, 31);
// Wide enough that the site band sits at the right end of the first row while
// the window has its designed width; narrower windows squeeze this band first.
constexpr int IoBandWidth = 679;
constexpr int TilesPerFirstBar = 7;

constexpr QPoint ImagePos(8, 8);
constexpr QRect Label1Rect(841, 617, 8, 8);
constexpr QSize ScrollContentSize(849, 625); // to Label1's right and bottom edges
constexpr int ScrollArrowStep = 8;

constexpr int StatusBarHeight = 19;
constexpr int CreditPanelWidth = 500;

// `button` comes without a parent: the bar takes it, once it is whole (see
// InstallEditorAccessibility).
QToolButton *MakeButton(QToolBar *bar, QToolButton *button, const char *name, const QIcon &icon,
                        QSize buttonSize, QSize iconSize, const QString &hint)
{
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true); // flat until the pointer is over it
    // The button face the window shows behind it, filled by the button itself:
    // an opaque button repaints alone, without the bar and window beneath it.
    button->setAutoFillBackground(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setFixedSize(buttonSize);
    button->setToolTip(hint);
    if (!hint.isEmpty()) {
        button->setAccessibleName(hint); // what a screen reader says for it
    }
    // Buttons answer the mouse only: the editor has no keyboard operation.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

QToolButton *MakeButton(QToolBar *bar, const char *name, const QIcon &icon, QSize buttonSize,
                        QSize iconSize, const QString &hint)
{
    return MakeButton(bar, new QToolButton, name, icon, buttonSize, iconSize, hint);
}

// The tool bar icons and the banner come drawn at 1x, 2x and 3x; a screen
// reads only the version it shows.
QIcon ArtIcon(const char *path)
{
    return PixelArtIconOfArt(QString::fromLatin1(path));
}

QLabel *MakePanel(QWidget *parent, const QString &text)
{
    return new StatusPanel(text, parent);
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    InstallEditorAccessibility();
    mFrameWatch = new FrameWatch(this);
    mHoverWatch = new HoverWatch(this);
    createControls();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Closing the window during a stroke makes imgWork end it; its handlers
    // must not run on members that are already gone.
    if (imgWork != nullptr) {
        imgWork->disconnect(this);
    }
}

std::array<QToolButton *, TileCount> TfrmMain::tileButtons() const
{
    std::array<QToolButton *, TileCount> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = this->*TileButtonTable[i].button;
    }
    return buttons;
}

void TfrmMain::createControls()
{
    applyWindowDesign();
    createCoolBar();
    createScrollBox();
    createStatusBar();
    // cdlOpen and cdlSave are made at their first use (fileDialog).
}

void TfrmMain::applyWindowDesign()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vantrel Map Editor"));

    // Every size drawn, for the desktop to choose from (Qt's engine: the
    // window system takes the sizes as they are).
    QIcon icon;
    for (const char *path : {":/appicon-32.png", ":/appicon-48.png"}) {
        for (const QImage &version : ArtVersions(QString::fromLatin1(path))) {
            icon.addPixmap(QPixmap::fromImage(version));
        }
    }
    setWindowIcon(icon);

    // The button face behind every control, without touching the palette:
    // system colors for the grid lines are read from it unchanged.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed)
                     ? QFont(designed)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FontPixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    setFont(font);

    resize(ClientSize);
    // Centered as if without a frame; mFrameWatch corrects this once the desktop
    // has given the shown window its frame.
    mFrameWatch->centerOnDesktop(QSize(0, 0));
}

void TfrmMain::createCoolBar()
{
    // One style for all bands: the application's when main installed it, else
    // one the window owns.
    QStyle *bandStyle = dynamic_cast<CoolBandStyle *>(QApplication::style());
    if (bandStyle == nullptr) {
        bandStyle = new CoolBandStyle(QApplication::style()->name());
        bandStyle->setParent(this);
    }

    imlIO = {ArtIcon(":/icons/new.png"), ArtIcon(":/icons/open.png"), ArtIcon(":/icons/save.png"),
             ArtIcon(":/icons/refresh.png"), ArtIcon(":/icons/grid.png")};
    imlWexal = {ArtIcon(":/banner.png")};

    auto *io = new CoolBand(QStringLiteral("tbrIO"), bandStyle, this);
    io->setDesignedWidth(IoBandWidth);
    tbrIO = io;
    tbrIO->setAccessibleName(QStringLiteral("Map and view"));
    tbrIO->setIconSize(IoIconSize);
    tbbNew =
        MakeButton(tbrIO, "tbbNew", imlIO[0], IoButtonSize, IoIconSize, QStringLiteral("New map"));
    tbbOpen = MakeButton(tbrIO, "tbbOpen", imlIO[1], IoButtonSize, IoIconSize,
                         QStringLiteral("Open an existing"));
    tbbSave = MakeButton(tbrIO, "tbbSave", imlIO[2], IoButtonSize, IoIconSize,
                         QStringLiteral("Save map"));
    ToolButton1 = io->addBandSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    tbbRefresh = MakeButton(tbrIO, "tbbRefresh", imlIO[3], IoButtonSize, IoIconSize,
                            QStringLiteral("Refresh"));
    ToolButton3 = io->addBandSeparator();
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    tbbGrid = MakeButton(tbrIO, "tbbGrid", imlIO[4], IoButtonSize, IoIconSize,
                         QStringLiteral("Grid on/off"));
    tbbGrid->setCheckable(true); // latching: down means grid lines on
    tbbGrid->setChecked(true);
    addToolBar(Qt::TopToolBarArea, tbrIO);

    tbrSite = new CoolBand(QStringLiteral("tbrSite"), bandStyle, this);
    tbrSite->setAccessibleName(QStringLiteral("Site"));
    tbrSite->setIconSize(SiteBannerSize);
    tbbWexal = MakeButton(tbrSite, "tbbWexal", imlWexal[0], SiteButtonSize, SiteBannerSize,
                          QStringLiteral("Visit " VTME_SITE_NAME));
    addToolBar(Qt::TopToolBarArea, tbrSite);

    addToolBarBreak(Qt::TopToolBarArea);
    auto *tiles1 = new CoolBand(QStringLiteral("tbrTiles1"), bandStyle, this);
    tiles1->setTopEdge(true);
    tbrTiles1 = tiles1;
    tbrTiles1->setAccessibleName(QStringLiteral("Tiles, first row"));
    addToolBar(Qt::TopToolBarArea, tbrTiles1);

    addToolBarBreak(Qt::TopToolBarArea);
    auto *tiles2 = new CoolBand(QStringLiteral("tbrTiles2"), bandStyle, this);
    tiles2->setTopEdge(true);
    tbrTiles2 = tiles2;
    tbrTiles2->setAccessibleName(QStringLiteral("Tiles, second row"));
    addToolBar(Qt::TopToolBarArea, tbrTiles2);

    tbrTiles1->setIconSize(QSize(TileSize, TileSize));
    tbrTiles2->setIconSize(QSize(TileSize, TileSize));
    for (int32_t i = 0; i < TileCount; ++i) {
        const TileButtonRow &row = TileButtonTable[static_cast<size_t>(i)];
        QToolBar *bar = i < TilesPerFirstBar ? tbrTiles1 : tbrTiles2;
        const QByteArray name = "tbbN" + QByteArray::number(i + 1);
        auto *button = new TileButton(i);
        // The tile buttons show no hint: their name is what a screen reader says.
        button->setAccessibleName(QString::fromStdString(std::string(TileName(i))));
        MakeButton(bar, button, name.constData(), PixelArtIcon({imlTiles.original(i)}),
                   TileButtonSize, QSize(TileSize, TileSize), QString());
        // Checked is the button's down look; which one is down is the palette's
        // business, and clicks never uncheck it (see tbr).
        button->setCheckable(true);
        this->*row.button = button;
        connect(button, &QToolButton::clicked, this, row.click);
    }
    tbbN1->setChecked(true);

    // Clicks only: LoadIni sets tbbGrid from code, which must not run a command.
    connect(tbbNew, &QToolButton::clicked, this, &TfrmMain::tbbNewClick);
    connect(tbbOpen, &QToolButton::clicked, this, &TfrmMain::tbbOpenClick);
    connect(tbbSave, &QToolButton::clicked, this, &TfrmMain::tbbSaveClick);
    connect(tbbRefresh, &QToolButton::clicked, this, &TfrmMain::tbbRefreshClick);
    connect(tbbGrid, &QToolButton::clicked, this, &TfrmMain::tbbGridClick);
    connect(tbbWexal, &QToolButton::clicked, this, &TfrmMain::tbbWexalClick);
}

void TfrmMain::createScrollBox()
{
    scbMain = new QScrollArea(this);
    scbMain->setObjectName(QStringLiteral("scbMain"));
    scbMain->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    scbMain->setBackgroundRole(QPalette::Button);
    scbMain->viewport()->setBackgroundRole(QPalette::Button);
    scbMain->viewport()->setAutoFillBackground(true);
    // Only the mouse scrolls it (wheel, bars); keys have no function here.
    scbMain->setFocusPolicy(Qt::NoFocus);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scbMainContent"));
    content->setFixedSize(ScrollContentSize);
    content->setBackgroundRole(QPalette::Button);
    content->setAutoFillBackground(true);

    // Whole before it has a parent, as the tile buttons (InstallEditorAccessibility).
    imgWork = new MapImage;
    imgWork->setMap(&map);
    imgWork->setObjectName(QStringLiteral("imgWork"));
    imgWork->setAccessibleName(QStringLiteral("Map"));
    imgWork->setAccessibleDescription(
        QStringLiteral("The map, 26 columns by 19 rows of tiles. Press and drag the left mouse "
                       "button over it to paint the selected tile; the status bar shows the "
                       "column and row under the pointer."));
    imgWork->setParent(content);
    imgWork->move(ImagePos);
    Label1 = new QLabel(content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Label1Rect);
    Label1->setFixedSize(Label1Rect.size());

    scbMain->setWidget(content);
    scbMain->setWidgetResizable(false);
    // A box larger than the content keeps the image at 8,8, never centered.
    scbMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QScrollBar *bar : {scbMain->horizontalScrollBar(), scbMain->verticalScrollBar()}) {
        bar->setSingleStep(ScrollArrowStep);
        bar->setTracking(true);
    }
    setCentralWidget(scbMain);

    connect(imgWork, &MapImage::mouseDown, this, &TfrmMain::imgWorkMouseDown);
    connect(imgWork, &MapImage::mouseMove, this, &TfrmMain::imgWorkMouseMove);
    connect(imgWork, &MapImage::mouseUp, this, &TfrmMain::imgWorkMouseUp);
}

void TfrmMain::createStatusBar()
{
    auto *bar = new PanelStatusBar(this);
    stbMain = bar;
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setFixedHeight(StatusBarHeight);
    stbMain->setSizeGripEnabled(true);
    stbMainPanel0 =
        MakePanel(stbMain, QStringLiteral("Vantrel Map Editor by Wexal - " VTME_SITE_NAME));
    stbMainPanel0->setObjectName(QStringLiteral("stbMainPanel0"));
    stbMainPanel1 = MakePanel(stbMain, QStringLiteral("0;0"));
    stbMainPanel1->setObjectName(QStringLiteral("stbMainPanel1"));
    bar->setPanels(stbMainPanel0, stbMainPanel1, CreditPanelWidth);
    setStatusBar(stbMain);
}

void TfrmMain::FormCreate()
{
    // An error ends the sequence at its step; the window still opens and works.
    guarded([this] {
        CurTile = 0;
        DrawState = TDrawState::Idle;
        CreateMapSurface();
        LoadIni();
        tbbNewClick();
    });
}

void TfrmMain::CreateMapSurface()
{
    surface = std::make_unique<MapSurface>(imlTiles);
    imgWork->setSurface(surface.get());
    surface->setChangeListener([this](const QRect &rect) { imgWork->update(rect); });
    imgWork->setFixedSize(MapWidth, MapHeight);
}

void TfrmMain::iwr()
{
    if (surface) {
        surface->drawAllCells(map);
    }
}

void TfrmMain::iwg()
{
    if (surface && tbbGrid->isChecked()) {
        surface->drawGridLines(GridColor, palette());
    }
}

void TfrmMain::redrawMap()
{
    if (surface && tbbGrid->isChecked()) {
        surface->drawAllCellsWithGrid(map, GridColor, palette());
        return;
    }
    iwr();
    iwg();
}

void TfrmMain::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const EditorError &error) {
        showError(error.message(), error.note());
    } catch (const std::exception &error) {
        showError(error.what());
    }
}

void TfrmMain::showError(const std::string &message, const std::string &note)
{
    // The box takes the pointer: end a stroke first, as a left release.
    imgWork->cancelCapture();
    ShowErrorBox(this, message, note);
}

QMenu *TfrmMain::createPopupMenu()
{
    return nullptr;
}

bool TfrmMain::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    // Events come while the window is still being built, before its watches are.
    if (mFrameWatch != nullptr) {
        mFrameWatch->windowEvent(event);
    }
    if (mHoverWatch != nullptr) {
        mHoverWatch->windowEvent(event);
    }
    return result;
}

} // namespace vtme
