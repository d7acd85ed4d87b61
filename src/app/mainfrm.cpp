#include "mainfrm.h"

#include "coolband.h"
#include "editorerror.h"
#include "errorbox.h"
#include "mapimage.h"
#include "panelstatusbar.h"
#include "pixelicon.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHoverEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace vtme {

namespace {

// The window as designed, in pixels at 96 dpi.
constexpr QSize ClientSize(792, 566);
constexpr QSize MinimumOuterSize(640, 480); // frame and caption included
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

// What a screen reader says for each tile button (they show no hint).
const char *const TileNames[TileCount] = {
    "Bare ground",
    "Grass",
    "Water",
    "Grass with a pale object",
    "Grass with a large rock",
    "Grass with a flat rock",
    "Grass with a patch of ground",
    "Water, grass in the top-left corner",
    "Water, grass in the top-right corner",
    "Water, grass mound, left half",
    "Water, grass mound, right half",
    "Ground, grass in the bottom-left corner",
    "Ground, grass in the top-left corner",
    "Ground, grass in the top-right corner",
    "Ground, grass in the bottom-right corner",
    "Water, tongue of ground, left half",
    "Water, tongue of ground, right half",
    "Water, mound of ground, left half",
    "Water, mound of ground, right half",
};

constexpr QPoint ImagePos(8, 8);
constexpr QRect Label1Rect(841, 617, 8, 8);
constexpr QSize ScrollContentSize(849, 625); // to Label1's right and bottom edges
constexpr int ScrollArrowStep = 8;

constexpr int StatusBarHeight = 19;
constexpr int CreditPanelWidth = 500;

QToolButton *MakeButton(QToolBar *bar, const char *name, const QIcon &icon, QSize buttonSize,
                        QSize iconSize, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true); // flat until the pointer is over it
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setFixedSize(buttonSize);
    button->setToolTip(hint);
    button->setAccessibleName(hint); // what a screen reader says for it
    // Buttons answer the mouse only: the editor has no keyboard operation.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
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
    return {tbbN1,  tbbN2,  tbbN3,  tbbN4,  tbbN5,  tbbN6,  tbbN7,  tbbN8,  tbbN9, tbbN10,
            tbbN11, tbbN12, tbbN13, tbbN14, tbbN15, tbbN16, tbbN17, tbbN18, tbbN19};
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
    // Centred as if without a frame; followFrame corrects this once the desktop
    // has given the shown window its frame.
    centreOnDesktop(QSize(0, 0));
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

    auto *io = new CoolBand(QStringLiteral("tbrIO"), bandStyle, this);
    io->setDesignedWidth(IoBandWidth);
    tbrIO = io;
    tbrIO->setIconSize(IoIconSize);
    tbbNew = MakeButton(tbrIO, "tbbNew", ArtIcon(":/icons/new.png"), IoButtonSize, IoIconSize,
                        QStringLiteral("New map"));
    tbbOpen = MakeButton(tbrIO, "tbbOpen", ArtIcon(":/icons/open.png"), IoButtonSize, IoIconSize,
                         QStringLiteral("Open an existing"));
    tbbSave = MakeButton(tbrIO, "tbbSave", ArtIcon(":/icons/save.png"), IoButtonSize, IoIconSize,
                         QStringLiteral("Save map"));
    ToolButton1 = io->addBandSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    tbbRefresh = MakeButton(tbrIO, "tbbRefresh", ArtIcon(":/icons/refresh.png"), IoButtonSize,
                            IoIconSize, QStringLiteral("Refresh"));
    ToolButton3 = io->addBandSeparator();
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    tbbGrid = MakeButton(tbrIO, "tbbGrid", ArtIcon(":/icons/grid.png"), IoButtonSize, IoIconSize,
                         QStringLiteral("Grid on/off"));
    tbbGrid->setCheckable(true); // latching: down means grid lines on
    tbbGrid->setChecked(true);
    addToolBar(Qt::TopToolBarArea, tbrIO);

    tbrSite = new CoolBand(QStringLiteral("tbrSite"), bandStyle, this);
    tbrSite->setIconSize(SiteBannerSize);
    tbbWexal = MakeButton(tbrSite, "tbbWexal", ArtIcon(":/banner.png"), SiteButtonSize,
                          SiteBannerSize, QStringLiteral("Visit " VTME_SITE_NAME));
    addToolBar(Qt::TopToolBarArea, tbrSite);

    addToolBarBreak(Qt::TopToolBarArea);
    auto *tiles1 = new CoolBand(QStringLiteral("tbrTiles1"), bandStyle, this);
    tiles1->setTopEdge(true);
    tbrTiles1 = tiles1;
    addToolBar(Qt::TopToolBarArea, tbrTiles1);

    addToolBarBreak(Qt::TopToolBarArea);
    auto *tiles2 = new CoolBand(QStringLiteral("tbrTiles2"), bandStyle, this);
    tiles2->setTopEdge(true);
    tbrTiles2 = tiles2;
    addToolBar(Qt::TopToolBarArea, tbrTiles2);

    QToolButton *TfrmMain::*const buttons[TileCount] = {
        &TfrmMain::tbbN1,  &TfrmMain::tbbN2,  &TfrmMain::tbbN3,  &TfrmMain::tbbN4,
        &TfrmMain::tbbN5,  &TfrmMain::tbbN6,  &TfrmMain::tbbN7,  &TfrmMain::tbbN8,
        &TfrmMain::tbbN9,  &TfrmMain::tbbN10, &TfrmMain::tbbN11, &TfrmMain::tbbN12,
        &TfrmMain::tbbN13, &TfrmMain::tbbN14, &TfrmMain::tbbN15, &TfrmMain::tbbN16,
        &TfrmMain::tbbN17, &TfrmMain::tbbN18, &TfrmMain::tbbN19};
    void (TfrmMain::*const clicks[TileCount])() = {
        &TfrmMain::tbbN1Click,  &TfrmMain::tbbN2Click,  &TfrmMain::tbbN3Click,
        &TfrmMain::tbbN4Click,  &TfrmMain::tbbN5Click,  &TfrmMain::tbbN6Click,
        &TfrmMain::tbbN7Click,  &TfrmMain::tbbN8Click,  &TfrmMain::tbbN9Click,
        &TfrmMain::tbbN10Click, &TfrmMain::tbbN11Click, &TfrmMain::tbbN12Click,
        &TfrmMain::tbbN13Click, &TfrmMain::tbbN14Click, &TfrmMain::tbbN15Click,
        &TfrmMain::tbbN16Click, &TfrmMain::tbbN17Click, &TfrmMain::tbbN18Click,
        &TfrmMain::tbbN19Click};
    tbrTiles1->setIconSize(QSize(TileSize, TileSize));
    tbrTiles2->setIconSize(QSize(TileSize, TileSize));
    for (int32_t i = 0; i < TileCount; ++i) {
        QToolBar *bar = i < TilesPerFirstBar ? tbrTiles1 : tbrTiles2;
        const QByteArray name = "tbbN" + QByteArray::number(i + 1);
        QToolButton *button =
            MakeButton(bar, name.constData(), PixelArtIcon({imlTiles.original(i)}), TileButtonSize,
                       QSize(TileSize, TileSize), QString());
        button->setAccessibleName(QString::fromLatin1(TileNames[i]));
        // Checked is the button's down look; which one is down is the palette's
        // business, and clicks never uncheck it (see tbr).
        button->setCheckable(true);
        this->*buttons[i] = button;
        connect(button, &QToolButton::clicked, this, clicks[i]);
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

    imgWork = new MapImage(content);
    imgWork->setObjectName(QStringLiteral("imgWork"));
    imgWork->setAccessibleName(QStringLiteral("Map"));
    imgWork->setAccessibleDescription(
        QStringLiteral("The map, 26 columns by 19 rows of tiles. Press and drag the left mouse "
                       "button over it to paint the selected tile; the status bar shows the "
                       "column and row under the pointer."));
    imgWork->move(ImagePos);
    Label1 = new QLabel(content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Label1Rect);
    Label1->setFixedSize(Label1Rect.size());

    scbMain->setWidget(content);
    scbMain->setWidgetResizable(false);
    // A box larger than the content keeps the image at 8,8, never centred.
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
        showError(error.message());
    } catch (const std::exception &error) {
        showError(error.what());
    }
}

void TfrmMain::showError(const std::string &message)
{
    // The box takes the pointer: end a stroke first, as a left release.
    imgWork->cancelCapture();
    ShowErrorBox(this, message);
}

QMenu *TfrmMain::createPopupMenu()
{
    return nullptr;
}

bool TfrmMain::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        followFrame();
        break;
    case QEvent::WindowUnblocked:
        if (!mWatchingHover) {
            mWatchingHover = true;
            qApp->installEventFilter(this);
        }
        break;
    default:
        break;
    }
    return result;
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application from a modal window's closing until a
    // stale mark has been dropped or the pointer has left the window. Only events that
    // reach a control count: the window's own come before Qt has told the
    // controls who is entered (which it may do late, at the first move).
    if (!watched->isWidgetType()) {
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move says where the pointer is: asking the window system instead
        // would cost a round trip to the X server for each move of a stroke.
        dropStaleHover(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::HoverMove:
    case QEvent::Leave:
        dropStaleHover(QCursor::pos());
        break;
    case QEvent::Enter:
        // Qt's late enter for the control where the pointer was when the
        // modal window closed may come after the move that left it.
        QTimer::singleShot(0, this, [this] {
            if (mWatchingHover) {
                dropStaleHover(QCursor::pos());
            }
        });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::dropStaleHover(QPoint pointer)
{
    bool dropped = false;
    bool anyUnder = false;
    for (QWidget *control : findChildren<QWidget *>()) {
        if (!control->testAttribute(Qt::WA_UnderMouse)) {
            continue;
        }
        const QPoint local = control->mapFromGlobal(pointer);
        if (control->isVisible() && control->rect().contains(local)) {
            anyUnder = true;
            continue;
        }
        control->setAttribute(Qt::WA_UnderMouse, false);
        if (control->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(pointer),
                                   QPointF(local));
            QApplication::sendEvent(control, &hoverLeave);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
        control->update();
        dropped = true;
    }
    // Qt's late enter may still be on its way until a mark went stale once,
    // or the pointer has left the window.
    if ((dropped && !anyUnder) || !frameGeometry().contains(pointer)) {
        mWatchingHover = false;
        qApp->removeEventFilter(this);
    }
}

void TfrmMain::followFrame()
{
    // Qt sizes the client area; the desktop adds the frame, which is known
    // only once the window is shown (and may arrive a moment later).
    if (!isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame == mFrameSeen) {
        return;
    }
    // The first real frame moves the window once, to be centred with it.
    const bool frameArrived = !frame.isNull() && (!mFrameSeen.isValid() || mFrameSeen.isNull());
    mFrameSeen = frame;
    setMinimumSize(std::max(0, MinimumOuterSize.width() - frame.width()),
                   std::max(0, MinimumOuterSize.height() - frame.height()));
    if (frameArrived && !isMaximized() && !isFullScreen()) {
        centreOnDesktop(frame);
    }
}

void TfrmMain::centreOnDesktop(QSize frame)
{
    const QScreen *desktop = screen();
    if (desktop == nullptr) {
        return;
    }
    const QRect area = desktop->availableGeometry();
    const QSize outer = size() + frame;
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

} // namespace vtme
