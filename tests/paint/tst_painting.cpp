// Mouse painting on the real window: strokes, what each button does, which
// events reach the surface (capture, visible part, scroll box margin), how a
// lost capture ends the stroke, and what a stroke repaints.
#include "windowharness.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>

using namespace vtme;
using namespace vtme::test;

namespace {

// What imgWork reported, in order.
struct Report
{
    char kind; // 'd' down, 'm' move, 'u' up
    Qt::MouseButton button;
    bool doubleClick;
    QPoint pos;
    Qt::MouseButtons buttons; // held, as Shift carries them
    Qt::KeyboardModifiers keys;
};

class Recorder
{
public:
    explicit Recorder(MapImage *image)
    {
        QObject::connect(image, &MapImage::mouseDown, &mContext,
                         [this](Qt::MouseButton b, ShiftState s, int x, int y) {
                             all.push_back({'d', b, s.doubleClick, {x, y}, s.buttons, s.keys});
                         });
        QObject::connect(image, &MapImage::mouseMove, &mContext,
                         [this](ShiftState s, int x, int y) {
                             all.push_back({'m', Qt::NoButton, false, {x, y}, s.buttons, s.keys});
                         });
        QObject::connect(image, &MapImage::mouseUp, &mContext,
                         [this](Qt::MouseButton b, ShiftState s, int x, int y) {
                             all.push_back({'u', b, false, {x, y}, s.buttons, s.keys});
                         });
    }
    int count(char kind) const
    {
        return int(
            std::count_if(all.begin(), all.end(), [&](const Report &r) { return r.kind == kind; }));
    }
    std::vector<Report> all;

private:
    QObject mContext;
};

using Cells = std::set<std::pair<int, int>>;

// Every cell holds 1 (the new map) except the given ones, which hold tile.
bool MapIs(const MapGrid &map, const Cells &painted, int tile)
{
    for (int c = 0; c < MapCols; ++c) {
        for (int r = 0; r < MapRows; ++r) {
            if (map.GetCell(c, r) != (painted.count({c, r}) != 0 ? tile : 1)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestPainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void strokeAcrossCells();
    void dragBeyondEdges_data();
    void dragBeyondEdges();
    void otherButtonAlone_data();
    void otherButtonAlone();
    void rightClickDuringStroke();
    void backAndForwardIgnored();
    void doubleClickEqualsClick();
    void dragFromMargin_data();
    void dragFromMargin();
    void visiblePartWithoutCapture();
    void errorBoxEndsStroke();
    void lostCapture_data();
    void lostCapture();
    void strokeRepaintsOnlyTouchedSquares();
    void statusTextRepaintsOnlyItsPanel();
    void closeDuringStroke_data();
    void closeDuringStroke();
    void nanPositionPaintsNothing_data();
    void nanPositionPaintsNothing();

private:
    void afterTheWindow();
    TfrmMain *win() const { return mW->get(); }
    const QImage &tile(int t) const { return win()->imlTiles.prepared(t); }
    std::optional<EditorWindow> mW;
};

void TestPainting::initTestCase()
{
    QVERIFY(WriteIni(GridOnIni));
}

void TestPainting::init()
{
    mW.emplace();
    QVERIFY(mW->ok);
    // Painting shows only where the selected tile differs from the new map's.
    QTest::mouseClick(win()->tbbN5, Qt::LeftButton);
    QCOMPARE(win()->CurTile, 4);
    QVERIFY(tile(4) != tile(1));
}

void TestPainting::cleanup()
{
    mW.reset();
}

void TestPainting::strokeAcrossCells()
{
    // Right, down, back into the first cell, then into a cell painted already.
    const QList<QPoint> path = {CellPixel(2, 2, 5, 5), CellPixel(3, 2, 0, 31),
                                CellPixel(4, 3, 31, 0), CellPixel(2, 2, 20, 20),
                                CellPixel(4, 4, 16, 16)};
    const Cells painted = {{2, 2}, {3, 2}, {4, 3}, {4, 4}};
    mW->press(Qt::LeftButton, path.front());
    for (const QPoint &p : path.mid(1)) {
        mW->move(p);
    }
    QCOMPARE(win()->DrawState, TDrawState::Painting);
    QVERIFY(MapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY2(SquareIs(mW->surface(), c, r, tile(4), Lines::Off),
                 qPrintable(QString("%1,%2").arg(c).arg(r)));
    }
    // Lines owned by neighbouring squares stay; untouched squares keep theirs.
    QVERIFY(SquareIs(mW->surface(), 5, 3, tile(1), Lines::On));
    QVERIFY(SquareIs(mW->surface(), 3, 3, tile(1), Lines::On));
    QVERIFY(SquareIs(mW->surface(), 2, 3, tile(1), Lines::On));

    mW->release(Qt::LeftButton, path.back());
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(MapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY(SquareIs(mW->surface(), c, r, tile(4), Lines::On));
    }

    // A new stroke on a cell that holds the tile already draws it again.
    mW->press(Qt::LeftButton, CellPixel(3, 2, 9, 9));
    QVERIFY(SquareIs(mW->surface(), 3, 2, tile(4), Lines::Off));
    mW->release(Qt::LeftButton, CellPixel(3, 2, 9, 9));
    QVERIFY(SquareIs(mW->surface(), 3, 2, tile(4), Lines::On));

    // With the grid switch up the release draws no lines.
    win()->tbbGrid->setChecked(false);
    mW->click(Qt::LeftButton, CellPixel(6, 6, 3, 3));
    QVERIFY(SquareIs(mW->surface(), 6, 6, tile(4), Lines::Off));
}

void TestPainting::dragBeyondEdges_data()
{
    QTest::addColumn<bool>("scrolled"); // far end of the surface in view
    QTest::addColumn<QPoint>("start");  // left press, on the map
    QTest::addColumn<QPointF>("end");   // move beyond an edge
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onMap"); // end still names a cell of the map

    const QPoint left(5, 40);
    QTest::newRow("x -1") << false << left << QPointF(-1, 40) << " x, y = 0,1" << true;
    QTest::newRow("x -31") << false << left << QPointF(-31, 40) << " x, y = 0,1" << true;
    QTest::newRow("x -32") << false << left << QPointF(-32, 40) << " x, y = -1,1" << false;
    QTest::newRow("x -200") << false << left << QPointF(-200, 40) << " x, y = -6,1" << false;
    QTest::newRow("y -1") << false << QPoint(40, 5) << QPointF(40, -1) << " x, y = 1,0" << true;
    QTest::newRow("y -32") << false << QPoint(40, 5) << QPointF(40, -32) << " x, y = 1,-1" << false;
    QTest::newRow("corner -32") << false << QPoint(5, 5) << QPointF(-32, -33) << " x, y = -1,-1"
                                << false;
    // Between whole pixels (a scaled screen): the position is floored to pixel -32
    // first, so it is column -1; cut towards zero it would be -31, column 0.
    QTest::newRow("x -31.5") << false << left << QPointF(-31.5, 40) << " x, y = -1,1" << false;
    QTest::newRow("y -31.5") << false << QPoint(40, 5) << QPointF(40.5, -31.5) << " x, y = 1,-1"
                             << false;
    QTest::newRow("x -0.5") << false << left << QPointF(-0.5, 40.75) << " x, y = 0,1" << true;
    QTest::newRow("x 832") << true << QPoint(820, 600) << QPointF(832, 600) << " x, y = 26,18"
                           << false;
    QTest::newRow("y 607.5") << true << QPoint(820, 600) << QPointF(820, 607.5) << " x, y = 25,18"
                             << true;
    QTest::newRow("y 608") << true << QPoint(820, 600) << QPointF(820, 608) << " x, y = 25,19"
                           << false;
}

void TestPainting::dragBeyondEdges()
{
    QFETCH(bool, scrolled);
    QFETCH(QPoint, start);
    QFETCH(QPointF, end);
    QFETCH(QString, text);
    QFETCH(bool, onMap);
    if (scrolled) {
        mW->scrollToEnd();
    }
    QVERIFY(mW->visible(start));
    const int c0 = PixelToCell(start.x()), r0 = PixelToCell(start.y());
    const int c1 = PixelToCell(int(std::floor(end.x()))),
              r1 = PixelToCell(int(std::floor(end.y())));
    const Cells painted = onMap ? Cells{{c0, r0}, {c1, r1}} : Cells{{c0, r0}};

    mW->press(Qt::LeftButton, start);
    if (end == end.toPoint()) {
        mW->move(end.toPoint());
    } else {
        // QTest moves by whole pixels only; the captured move as the platform
        // hands it over from a scaled screen.
        QMouseEvent move(QEvent::MouseMove, end, win()->imgWork->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win()->imgWork, &move);
    }
    QCOMPARE(mW->status(), text);
    // Off the map nothing is stored or drawn; the press's cell stays painted.
    QVERIFY(MapIs(win()->map, painted, 4));
    QCOMPARE(win()->DrawState, TDrawState::Painting);

    mW->release(Qt::LeftButton, QPoint(int(std::floor(end.x())), int(std::floor(end.y()))));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(MapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY(SquareIs(mW->surface(), c, r, tile(4), Lines::On));
    }
}

void TestPainting::otherButtonAlone_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestPainting::otherButtonAlone()
{
    QFETCH(Qt::MouseButton, button);
    win()->iwr(); // every line gone: the release must bring them back
    QVERIFY(SquareIs(mW->surface(), 3, 3, tile(1), Lines::Off));
    const QPoint p = CellPixel(3, 3, 4, 4);

    mW->press(button, p);
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 3,3"));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    mW->move(CellPixel(4, 3, 4, 4));
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 4,3"));
    mW->release(button, CellPixel(4, 3, 4, 4));

    QVERIFY(MapIs(win()->map, {}, 4));
    QVERIFY(SquareIs(mW->surface(), 3, 3, tile(1), Lines::On));
    QVERIFY(SquareIs(mW->surface(), 4, 3, tile(1), Lines::On));
}

void TestPainting::rightClickDuringStroke()
{
    Recorder rec(win()->imgWork);
    mW->press(Qt::LeftButton, CellPixel(1, 1, 5, 5));
    mW->move(CellPixel(2, 1, 5, 5));
    // The right press paints, as every press while painting does.
    mW->press(Qt::RightButton, CellPixel(3, 1, 5, 5), Qt::ShiftModifier);
    QVERIFY(MapIs(win()->map, {{1, 1}, {2, 1}, {3, 1}}, 4));
    const Report &rightPress = rec.all.back();
    QCOMPARE(rightPress.kind, 'd');
    QCOMPARE(rightPress.button, Qt::RightButton);
    QCOMPARE(rightPress.buttons, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(rightPress.keys, Qt::KeyboardModifiers(Qt::ShiftModifier));
    QVERIFY(SquareIs(mW->surface(), 3, 1, tile(4), Lines::Off));
    // Its release ends painting and draws the lines, the left still held.
    mW->release(Qt::RightButton, CellPixel(3, 1, 5, 5));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(SquareIs(mW->surface(), 3, 1, tile(4), Lines::On));
    mW->move(CellPixel(4, 1, 5, 5));
    mW->move(CellPixel(5, 2, 5, 5));
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 5,2"));
    QVERIFY(MapIs(win()->map, {{1, 1}, {2, 1}, {3, 1}}, 4));

    win()->iwr(); // the left release must draw the lines once more
    mW->release(Qt::LeftButton, CellPixel(5, 2, 5, 5));
    QVERIFY(SquareIs(mW->surface(), 2, 1, tile(4), Lines::On));
    QCOMPARE(rec.count('u'), 2);
    QCOMPARE(rec.count('d'), 2);
}

void TestPainting::backAndForwardIgnored()
{
    Recorder rec(win()->imgWork);
    mW->press(Qt::BackButton, CellPixel(1, 1, 5, 5));
    mW->release(Qt::BackButton, CellPixel(1, 1, 5, 5));
    QCOMPARE(rec.count('d') + rec.count('u'), 0);

    mW->press(Qt::LeftButton, CellPixel(1, 1, 5, 5));
    mW->press(Qt::ForwardButton, CellPixel(1, 1, 5, 5));
    mW->release(Qt::ForwardButton, CellPixel(1, 1, 5, 5));
    QCOMPARE(win()->DrawState, TDrawState::Painting);
    QCOMPARE(rec.count('d'), 1);
    QCOMPARE(rec.count('u'), 0);
    mW->move(CellPixel(3, 1, 5, 5));
    mW->release(Qt::LeftButton, CellPixel(3, 1, 5, 5));
    QVERIFY(MapIs(win()->map, {{1, 1}, {3, 1}}, 4));
}

void TestPainting::doubleClickEqualsClick()
{
    const QPoint p = CellPixel(6, 4, 12, 12);
    mW->click(Qt::LeftButton, p);
    const QImage single = mW->surface();
    const MapGrid singleMap = win()->map;
    win()->tbbNewClick();
    QVERIFY(MapIs(win()->map, {}, 4));

    Recorder rec(win()->imgWork);
    QTest::mouseDClick(mW->handle(), Qt::LeftButton, {}, mW->at(p));
    QVERIFY(win()->map == singleMap);
    QVERIFY(mW->surface() == single);
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QCOMPARE(rec.count('d'), 2);
    QCOMPARE(rec.count('u'), 2);
    std::vector<bool> flags;
    for (const Report &r : rec.all) {
        if (r.kind == 'd') {
            flags.push_back(r.doubleClick);
        }
    }
    QCOMPARE(flags, (std::vector<bool>{false, true}));
}

void TestPainting::dragFromMargin_data()
{
    QTest::addColumn<bool>("rightHeldOnSurface");
    QTest::newRow("left press on the margin") << false;
    // Qt's grab belongs to imgWork here, yet the left press is beside it.
    QTest::newRow("right held from the surface") << true;
}

void TestPainting::dragFromMargin()
{
    QFETCH(bool, rightHeldOnSurface);
    const QPoint margin(-4, 20); // in the scroll box's 8-pixel margin
    QVERIFY(!mW->visible(margin));
    if (rightHeldOnSurface) {
        mW->press(Qt::RightButton, CellPixel(0, 0, 3, 20));
        mW->move(margin);
    }
    const QString statusBefore = mW->status();
    Recorder rec(win()->imgWork);

    mW->press(Qt::LeftButton, margin);
    for (int c = 0; c < 5; ++c) {
        mW->move(CellPixel(c, 1, 10, 10));
    }
    mW->release(Qt::LeftButton, CellPixel(4, 1, 10, 10));
    QVERIFY(rec.all.empty());
    QCOMPARE(mW->status(), statusBefore);
    QVERIFY(MapIs(win()->map, {}, 4));
    QCOMPARE(win()->DrawState, TDrawState::Idle);

    if (rightHeldOnSurface) {
        // After the left release the surface reports again.
        mW->move(CellPixel(5, 1, 10, 10));
        QCOMPARE(mW->status(), QStringLiteral(" x, y = 5,1"));
        mW->release(Qt::RightButton, CellPixel(5, 1, 10, 10));
        QCOMPARE(rec.count('u'), 1);
        QVERIFY(MapIs(win()->map, {}, 4));
    }
}

void TestPainting::visiblePartWithoutCapture()
{
    // At the first window size the scroll box hides the surface's right part.
    const QPoint hidden(775, 100);
    const QPoint shown(30, 100);
    QVERIFY(!mW->visible(hidden));
    QVERIFY(mW->visible(shown));
    Recorder rec(win()->imgWork);

    // A right drag reports only over the visible part, its release included.
    mW->press(Qt::RightButton, shown);
    mW->move(hidden);
    mW->move(QPoint(-100, -100)); // outside the scroll box
    mW->release(Qt::RightButton, hidden);
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 0,3"));
    QCOMPARE(rec.count('d'), 1);
    QCOMPARE(rec.count('u'), 0);

    // A left drag reports everywhere and paints the hidden cell.
    mW->press(Qt::LeftButton, shown);
    mW->move(hidden);
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 24,3"));
    mW->press(Qt::MiddleButton, QPoint(-100, -100));
    QCOMPARE(mW->status(), QStringLiteral(" x, y = -3,-3"));
    mW->release(Qt::LeftButton, QPoint(-100, -100));
    QCOMPARE(rec.all.back().kind, 'u');
    QCOMPARE(rec.all.back().pos, QPoint(-100, -100));
    QVERIFY(MapIs(win()->map, {{0, 3}, {24, 3}}, 4));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    // Without the capture again, the middle release outside is not reported.
    const size_t reports = rec.all.size();
    mW->release(Qt::MiddleButton, QPoint(-100, -100));
    QCOMPARE(rec.all.size(), reports);
}

void TestPainting::errorBoxEndsStroke()
{
    Recorder rec(win()->imgWork);
    mW->press(Qt::LeftButton, CellPixel(2, 2, 5, 5));
    mW->move(CellPixel(3, 2, 5, 5));
    QVERIFY(SquareIs(mW->surface(), 3, 2, tile(4), Lines::Off));

    bool paintingAtBox = true;
    ErrorBoxCatcher catcher;
    catcher.onBox = [&](QMessageBox *) {
        paintingAtBox = win()->DrawState == TDrawState::Painting;
    };
    win()->showError("Something failed");
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("Something failed.")});
    // The stroke ended before the box opened, as a left release at -1, -1.
    QVERIFY(!paintingAtBox);
    QCOMPARE(rec.all.back().kind, 'u');
    QCOMPARE(rec.all.back().button, Qt::LeftButton);
    QCOMPARE(rec.all.back().pos, QPoint(-1, -1));
    QCOMPARE(rec.count('u'), 1);
    QVERIFY(SquareIs(mW->surface(), 3, 2, tile(4), Lines::On));

    // The stroke is over: later moves paint nothing.
    QVERIFY(!win()->imgWork->isCapturing());
    mW->release(Qt::LeftButton, CellPixel(3, 2, 5, 5));
    mW->move(CellPixel(4, 2, 5, 5));
    QCOMPARE(mW->status(), QStringLiteral(" x, y = 4,2"));
    QVERIFY(MapIs(win()->map, {{2, 2}, {3, 2}}, 4));
}

void TestPainting::lostCapture_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("modal dialog") << "modal";
    QTest::newRow("other window active") << "window";
    QTest::newRow("popup") << "popup";
    QTest::newRow("surface hidden") << "hide";
    // Nothing told the surface; the next event shows the left button up.
    QTest::newRow("release never came") << "stale";
}

void TestPainting::lostCapture()
{
    QFETCH(QString, how);
    Recorder rec(win()->imgWork);
    mW->press(Qt::LeftButton, CellPixel(2, 2, 5, 5));
    QVERIFY(win()->imgWork->isCapturing());

    QDialog dialog(win());
    QWidget other;
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    if (how == "modal") {
        dialog.setModal(true);
        dialog.open();
        QVERIFY(WaitForExposed(&dialog));
    } else if (how == "window") {
        other.show();
        other.activateWindow();
        QVERIFY(WaitUntil([&] { return other.isActiveWindow(); }));
    } else if (how == "popup") {
        menu.popup(mW->at(QPoint(50, 50)));
        QVERIFY(WaitForExposed(&menu));
    } else if (how == "hide") {
        win()->scbMain->hide();
    } else {
        // As if the release went elsewhere: a move that shows no button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 70), QPointF(70, 70), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(win()->imgWork, &move);
    }
    // The pointer moves on; a popup learns of it (and the surface loses it) here.
    mW->move(CellPixel(3, 2, 5, 5));

    QCOMPARE(rec.count('u'), 1);
    const auto up =
        std::find_if(rec.all.begin(), rec.all.end(), [](const Report &r) { return r.kind == 'u'; });
    QCOMPARE(up->button, Qt::LeftButton);
    QCOMPARE(up->pos, QPoint(-1, -1));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(!win()->imgWork->isCapturing());
    QVERIFY(SquareIs(mW->surface(), 2, 2, tile(4), Lines::On));
    dialog.close();
    menu.close();
    other.close();
    win()->scbMain->show();
    mW->release(Qt::LeftButton, QPoint(-100, -100));
    QCOMPARE(rec.count('u'), 1);
}

void TestPainting::strokeRepaintsOnlyTouchedSquares()
{
    // Paint events of imgWork, each with the squares touched since the one before.
    struct PaintWatch : QObject
    {
        QRegion touched;
        QList<std::pair<QRegion, QRegion>> paints; // painted, touched before it
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                paints.append({static_cast<QPaintEvent *>(event)->region(), touched});
                touched = QRegion();
            }
            return false;
        }
    } watch;
    // Whatever the window's first showing asked for is painted before watching.
    QVERIFY(WaitForPaint(win()->imgWork));
    win()->imgWork->installEventFilter(&watch);

    auto touch = [&](QPoint p) {
        watch.touched += QRect(CellPixel(PixelToCell(p.x()), PixelToCell(p.y())), QSize(32, 32));
    };
    const QPoint start(10, 10);
    touch(start);
    mW->press(Qt::LeftButton, start);
    // A long diagonal and back, several moves inside each cell.
    QList<QPoint> path;
    for (int i = 0; i < 360; i += 7) {
        path << QPoint(10 + i, 10 + i);
    }
    for (int i = 360; i >= 0; i -= 11) {
        path << QPoint(10 + i, 30 + i / 2);
    }
    QRegion allTouched = watch.touched;
    for (const QPoint &p : path) {
        touch(p);
        allTouched += watch.touched;
        mW->move(p);
        QApplication::processEvents();
    }
    // Each square the stroke changed is shown; then the lines come back.
    QRegion allPainted;
    QVERIFY(!watch.paints.isEmpty());
    for (const auto &[painted, touched] : watch.paints) {
        QVERIFY2((painted - touched).isEmpty(),
                 qPrintable(QString("painted %1 squares beyond the touched ones")
                                .arg((painted - touched).rectCount())));
        allPainted += painted;
    }
    win()->imgWork->removeEventFilter(&watch);
    QVERIFY2((allTouched - allPainted).isEmpty(), "a painted square was never shown");
    mW->release(Qt::LeftButton, path.back());
}

void TestPainting::statusTextRepaintsOnlyItsPanel()
{
    // Every move sets the status text: that repaints the status panel alone,
    // never the credit panel, and lays out neither the bar nor the window.
    struct Watch : QObject
    {
        QMap<QString, int> seen; // "paint <name>" / "layout <name>" -> count
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                ++seen[QStringLiteral("paint ") + watched->objectName()];
            } else if (event->type() == QEvent::LayoutRequest) {
                ++seen[QStringLiteral("layout ") + watched->objectName()];
            }
            return false;
        }
    } watch;
    QVERIFY(WaitForPaint(win()->stbMainPanel1));
    QVERIFY(WaitForPaint(win()->stbMainPanel0));
    QObject *const watched[] = {win(), win()->stbMain, win()->stbMainPanel0, win()->stbMainPanel1};
    for (QObject *o : watched) {
        o->installEventFilter(&watch);
    }
    const QPoint start(10, 10);
    mW->press(Qt::LeftButton, start);
    QApplication::processEvents();
    for (int i = 1; i <= 6; ++i) {
        mW->move(start + QPoint(32 * i, 0));
        QApplication::processEvents();
    }
    mW->release(Qt::LeftButton, start + QPoint(32 * 6, 0));
    QApplication::processEvents();
    for (QObject *o : watched) {
        o->removeEventFilter(&watch);
    }
    QCOMPARE(win()->stbMainPanel1->text(), QString(" x, y = 6,0"));
    QVERIFY2(watch.seen.value("paint stbMainPanel1") > 0, "the status text was never shown");
    QCOMPARE(watch.seen.value("paint stbMainPanel0"), 0);
    QCOMPARE(watch.seen.value("layout stbMain"), 0);
    QCOMPARE(watch.seen.value("layout frmMain"), 0);
}

// Input to another window once the editor's is gone: the application keeps no
// filter or grab of the dead surface (the sanitizer run sees any use of it).
void TestPainting::afterTheWindow()
{
    QWidget other;
    other.show();
    QVERIFY(WaitForExposed(&other));
    QTest::mouseMove(other.windowHandle(), QPoint(20, 20));
    QTest::mousePress(other.windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(other.windowHandle(), Qt::RightButton, {}, QPoint(30, 30));
    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    QCoreApplication::processEvents();
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void TestPainting::closeDuringStroke_data()
{
    QTest::addColumn<bool>("close");   // as the user closes it
    QTest::addColumn<bool>("destroy"); // the window object goes too, as at the end
    QTest::newRow("closed") << true << false;
    QTest::newRow("closed and destroyed") << true << true;
    QTest::newRow("destroyed while painting") << false << true;
}

void TestPainting::closeDuringStroke()
{
    QFETCH(bool, close);
    QFETCH(bool, destroy);
    Recorder rec(win()->imgWork);
    mW->press(Qt::LeftButton, CellPixel(2, 2, 5, 5));
    mW->move(CellPixel(3, 2, 5, 5));
    QVERIFY(win()->imgWork->isCapturing());

    ErrorBoxCatcher catcher; // no question, no error on closing
    if (!close) {
        mW->destroy();
        afterTheWindow();
        QVERIFY(catcher.texts.isEmpty());
        return;
    }
    QVERIFY(win()->close());
    QVERIFY(!win()->isVisible());
    // The stroke ended with the window: a left release at -1, -1, lines back.
    QCOMPARE(rec.count('u'), 1);
    QCOMPARE(rec.all.back().pos, QPoint(-1, -1));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(!win()->imgWork->isCapturing());
    QVERIFY(MapIs(win()->map, {{2, 2}, {3, 2}}, 4));
    QVERIFY(SquareIs(mW->surface(), 3, 2, tile(4), Lines::On));
    if (destroy) {
        mW->destroy();
        afterTheWindow();
    } else {
        // The release after closing reaches no stroke.
        mW->release(Qt::LeftButton, CellPixel(4, 2, 5, 5));
        QCOMPARE(rec.count('u'), 1);
        QVERIFY(MapIs(win()->map, {{2, 2}, {3, 2}}, 4));
    }
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(catcher.unexpected, 0);
}

void TestPainting::nanPositionPaintsNothing_data()
{
    QTest::addColumn<QPointF>("pos");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("x NaN") << QPointF(nan, 40);
    QTest::newRow("y NaN") << QPointF(40, nan);
    QTest::newRow("both NaN") << QPointF(nan, nan);
    QTest::newRow("x infinite") << QPointF(inf, 40);
    QTest::newRow("y minus infinite") << QPointF(40, -inf);
}

void TestPainting::nanPositionPaintsNothing()
{
    // A broken input device or platform can hand Qt any double. During a stroke
    // such a move is reported off the map and paints nothing.
    QFETCH(QPointF, pos);
    Recorder rec(win()->imgWork);
    mW->press(Qt::LeftButton, CellPixel(2, 2, 5, 5));
    QMouseEvent move(QEvent::MouseMove, pos, win()->imgWork->mapToGlobal(QPointF(0, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win()->imgWork, &move);
    QCOMPARE(rec.all.back().kind, 'm');
    const QPoint reported = rec.all.back().pos;
    QVERIFY2(!IsOnMap(PixelToCell(reported.x()), PixelToCell(reported.y())),
             qPrintable(QString("%1,%2").arg(reported.x()).arg(reported.y())));
    for (const int coordinate : {reported.x(), reported.y()}) {
        QVERIFY(coordinate >= -1000000 && coordinate <= 1000000);
    }
    QVERIFY(MapIs(win()->map, {{2, 2}}, 4));
    mW->release(Qt::LeftButton, CellPixel(2, 2, 5, 5));
}

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
