// Mouse painting on the real window: strokes, what each button does, which
// events reach the surface (capture, visible part, scroll box margin), how a
// lost capture ends the stroke, and what a stroke repaints.
#define QTEST_QPA_MOUSE_HANDLING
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
bool mapIs(const MapGrid &map, const Cells &painted, int tile)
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
    TfrmMain *win() const { return w->get(); }
    const QImage &tile(int t) const { return win()->imlTiles.prepared(t); }
    std::optional<EditorWindow> w;
};

void TestPainting::initTestCase()
{
    QVERIFY(writeIni(GridOnIni));
}

void TestPainting::init()
{
    w.emplace();
    QVERIFY(w->ok);
    // Painting shows only where the selected tile differs from the new map's.
    QTest::mouseClick(win()->tbbN5, Qt::LeftButton);
    QCOMPARE(win()->CurTile, 4);
    QVERIFY(tile(4) != tile(1));
}

void TestPainting::cleanup()
{
    w.reset();
}

void TestPainting::strokeAcrossCells()
{
    // Right, down, back into the first cell, then into a cell painted already.
    const QList<QPoint> path = {cellPixel(2, 2, 5, 5), cellPixel(3, 2, 0, 31),
                                cellPixel(4, 3, 31, 0), cellPixel(2, 2, 20, 20),
                                cellPixel(4, 4, 16, 16)};
    const Cells painted = {{2, 2}, {3, 2}, {4, 3}, {4, 4}};
    w->press(Qt::LeftButton, path.front());
    for (const QPoint &p : path.mid(1)) {
        w->move(p);
    }
    QCOMPARE(win()->DrawState, TDrawState::Painting);
    QVERIFY(mapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY2(squareIs(w->surface(), c, r, tile(4), Lines::Off),
                 qPrintable(QString("%1,%2").arg(c).arg(r)));
    }
    // Lines owned by neighbouring squares stay; untouched squares keep theirs.
    QVERIFY(squareIs(w->surface(), 5, 3, tile(1), Lines::On));
    QVERIFY(squareIs(w->surface(), 3, 3, tile(1), Lines::On));
    QVERIFY(squareIs(w->surface(), 2, 3, tile(1), Lines::On));

    w->release(Qt::LeftButton, path.back());
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(mapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY(squareIs(w->surface(), c, r, tile(4), Lines::On));
    }

    // A new stroke on a cell that holds the tile already draws it again.
    w->press(Qt::LeftButton, cellPixel(3, 2, 9, 9));
    QVERIFY(squareIs(w->surface(), 3, 2, tile(4), Lines::Off));
    w->release(Qt::LeftButton, cellPixel(3, 2, 9, 9));
    QVERIFY(squareIs(w->surface(), 3, 2, tile(4), Lines::On));

    // With the grid switch up the release draws no lines.
    win()->tbbGrid->setChecked(false);
    w->click(Qt::LeftButton, cellPixel(6, 6, 3, 3));
    QVERIFY(squareIs(w->surface(), 6, 6, tile(4), Lines::Off));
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
        w->scrollToEnd();
    }
    QVERIFY(w->visible(start));
    const int c0 = PixelToCell(start.x()), r0 = PixelToCell(start.y());
    const int c1 = PixelToCell(int(std::floor(end.x()))),
              r1 = PixelToCell(int(std::floor(end.y())));
    const Cells painted = onMap ? Cells{{c0, r0}, {c1, r1}} : Cells{{c0, r0}};

    w->press(Qt::LeftButton, start);
    if (end == end.toPoint()) {
        w->move(end.toPoint());
    } else {
        // QTest moves by whole pixels only; the captured move as the platform
        // hands it over from a scaled screen.
        QMouseEvent move(QEvent::MouseMove, end, win()->imgWork->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win()->imgWork, &move);
    }
    QCOMPARE(w->status(), text);
    // Off the map nothing is stored or drawn; the press's cell stays painted.
    QVERIFY(mapIs(win()->map, painted, 4));
    QCOMPARE(win()->DrawState, TDrawState::Painting);

    w->release(Qt::LeftButton, QPoint(int(std::floor(end.x())), int(std::floor(end.y()))));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(mapIs(win()->map, painted, 4));
    for (const auto &[c, r] : painted) {
        QVERIFY(squareIs(w->surface(), c, r, tile(4), Lines::On));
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
    QVERIFY(squareIs(w->surface(), 3, 3, tile(1), Lines::Off));
    const QPoint p = cellPixel(3, 3, 4, 4);

    w->press(button, p);
    QCOMPARE(w->status(), QStringLiteral(" x, y = 3,3"));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    w->move(cellPixel(4, 3, 4, 4));
    QCOMPARE(w->status(), QStringLiteral(" x, y = 4,3"));
    w->release(button, cellPixel(4, 3, 4, 4));

    QVERIFY(mapIs(win()->map, {}, 4));
    QVERIFY(squareIs(w->surface(), 3, 3, tile(1), Lines::On));
    QVERIFY(squareIs(w->surface(), 4, 3, tile(1), Lines::On));
}

void TestPainting::rightClickDuringStroke()
{
    Recorder rec(win()->imgWork);
    w->press(Qt::LeftButton, cellPixel(1, 1, 5, 5));
    w->move(cellPixel(2, 1, 5, 5));
    // The right press paints, as every press while painting does.
    w->press(Qt::RightButton, cellPixel(3, 1, 5, 5), Qt::ShiftModifier);
    QVERIFY(mapIs(win()->map, {{1, 1}, {2, 1}, {3, 1}}, 4));
    const Report &rightPress = rec.all.back();
    QCOMPARE(rightPress.kind, 'd');
    QCOMPARE(rightPress.button, Qt::RightButton);
    QCOMPARE(rightPress.buttons, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(rightPress.keys, Qt::KeyboardModifiers(Qt::ShiftModifier));
    QVERIFY(squareIs(w->surface(), 3, 1, tile(4), Lines::Off));
    // Its release ends painting and draws the lines, the left still held.
    w->release(Qt::RightButton, cellPixel(3, 1, 5, 5));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(squareIs(w->surface(), 3, 1, tile(4), Lines::On));
    w->move(cellPixel(4, 1, 5, 5));
    w->move(cellPixel(5, 2, 5, 5));
    QCOMPARE(w->status(), QStringLiteral(" x, y = 5,2"));
    QVERIFY(mapIs(win()->map, {{1, 1}, {2, 1}, {3, 1}}, 4));

    win()->iwr(); // the left release must draw the lines once more
    w->release(Qt::LeftButton, cellPixel(5, 2, 5, 5));
    QVERIFY(squareIs(w->surface(), 2, 1, tile(4), Lines::On));
    QCOMPARE(rec.count('u'), 2);
    QCOMPARE(rec.count('d'), 2);
}

void TestPainting::backAndForwardIgnored()
{
    Recorder rec(win()->imgWork);
    w->press(Qt::BackButton, cellPixel(1, 1, 5, 5));
    w->release(Qt::BackButton, cellPixel(1, 1, 5, 5));
    QCOMPARE(rec.count('d') + rec.count('u'), 0);

    w->press(Qt::LeftButton, cellPixel(1, 1, 5, 5));
    w->press(Qt::ForwardButton, cellPixel(1, 1, 5, 5));
    w->release(Qt::ForwardButton, cellPixel(1, 1, 5, 5));
    QCOMPARE(win()->DrawState, TDrawState::Painting);
    QCOMPARE(rec.count('d'), 1);
    QCOMPARE(rec.count('u'), 0);
    w->move(cellPixel(3, 1, 5, 5));
    w->release(Qt::LeftButton, cellPixel(3, 1, 5, 5));
    QVERIFY(mapIs(win()->map, {{1, 1}, {3, 1}}, 4));
}

void TestPainting::doubleClickEqualsClick()
{
    const QPoint p = cellPixel(6, 4, 12, 12);
    w->click(Qt::LeftButton, p);
    const QImage single = w->surface();
    const MapGrid singleMap = win()->map;
    win()->tbbNewClick();
    QVERIFY(mapIs(win()->map, {}, 4));

    Recorder rec(win()->imgWork);
    QTest::mouseDClick(w->handle(), Qt::LeftButton, {}, w->at(p));
    QVERIFY(win()->map == singleMap);
    QVERIFY(w->surface() == single);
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
    QVERIFY(!w->visible(margin));
    if (rightHeldOnSurface) {
        w->press(Qt::RightButton, cellPixel(0, 0, 3, 20));
        w->move(margin);
    }
    const QString statusBefore = w->status();
    Recorder rec(win()->imgWork);

    w->press(Qt::LeftButton, margin);
    for (int c = 0; c < 5; ++c) {
        w->move(cellPixel(c, 1, 10, 10));
    }
    w->release(Qt::LeftButton, cellPixel(4, 1, 10, 10));
    QVERIFY(rec.all.empty());
    QCOMPARE(w->status(), statusBefore);
    QVERIFY(mapIs(win()->map, {}, 4));
    QCOMPARE(win()->DrawState, TDrawState::Idle);

    if (rightHeldOnSurface) {
        // After the left release the surface reports again.
        w->move(cellPixel(5, 1, 10, 10));
        QCOMPARE(w->status(), QStringLiteral(" x, y = 5,1"));
        w->release(Qt::RightButton, cellPixel(5, 1, 10, 10));
        QCOMPARE(rec.count('u'), 1);
        QVERIFY(mapIs(win()->map, {}, 4));
    }
}

void TestPainting::visiblePartWithoutCapture()
{
    // At the first window size the scroll box hides the surface's right part.
    const QPoint hidden(775, 100);
    const QPoint shown(30, 100);
    QVERIFY(!w->visible(hidden));
    QVERIFY(w->visible(shown));
    Recorder rec(win()->imgWork);

    // A right drag reports only over the visible part, its release included.
    w->press(Qt::RightButton, shown);
    w->move(hidden);
    w->move(QPoint(-100, -100)); // outside the scroll box
    w->release(Qt::RightButton, hidden);
    QCOMPARE(w->status(), QStringLiteral(" x, y = 0,3"));
    QCOMPARE(rec.count('d'), 1);
    QCOMPARE(rec.count('u'), 0);

    // A left drag reports everywhere and paints the hidden cell.
    w->press(Qt::LeftButton, shown);
    w->move(hidden);
    QCOMPARE(w->status(), QStringLiteral(" x, y = 24,3"));
    w->press(Qt::MiddleButton, QPoint(-100, -100));
    QCOMPARE(w->status(), QStringLiteral(" x, y = -3,-3"));
    w->release(Qt::LeftButton, QPoint(-100, -100));
    QCOMPARE(rec.all.back().kind, 'u');
    QCOMPARE(rec.all.back().pos, QPoint(-100, -100));
    QVERIFY(mapIs(win()->map, {{0, 3}, {24, 3}}, 4));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    // Without the capture again, the middle release outside is not reported.
    const size_t reports = rec.all.size();
    w->release(Qt::MiddleButton, QPoint(-100, -100));
    QCOMPARE(rec.all.size(), reports);
}

void TestPainting::errorBoxEndsStroke()
{
    Recorder rec(win()->imgWork);
    w->press(Qt::LeftButton, cellPixel(2, 2, 5, 5));
    w->move(cellPixel(3, 2, 5, 5));
    QVERIFY(squareIs(w->surface(), 3, 2, tile(4), Lines::Off));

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
    QVERIFY(squareIs(w->surface(), 3, 2, tile(4), Lines::On));

    // The stroke is over: later moves paint nothing.
    QVERIFY(!win()->imgWork->isCapturing());
    w->release(Qt::LeftButton, cellPixel(3, 2, 5, 5));
    w->move(cellPixel(4, 2, 5, 5));
    QCOMPARE(w->status(), QStringLiteral(" x, y = 4,2"));
    QVERIFY(mapIs(win()->map, {{2, 2}, {3, 2}}, 4));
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
    w->press(Qt::LeftButton, cellPixel(2, 2, 5, 5));
    QVERIFY(win()->imgWork->isCapturing());

    QDialog dialog(win());
    QWidget other;
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    if (how == "modal") {
        dialog.setModal(true);
        dialog.open();
        QVERIFY(waitForExposed(&dialog));
    } else if (how == "window") {
        other.show();
        other.activateWindow();
        QVERIFY(waitUntil([&] { return other.isActiveWindow(); }));
    } else if (how == "popup") {
        menu.popup(w->at(QPoint(50, 50)));
        QVERIFY(waitForExposed(&menu));
    } else if (how == "hide") {
        win()->scbMain->hide();
    } else {
        // As if the release went elsewhere: a move that shows no button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 70), QPointF(70, 70), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(win()->imgWork, &move);
    }
    // The pointer moves on; a popup learns of it (and the surface loses it) here.
    w->move(cellPixel(3, 2, 5, 5));

    QCOMPARE(rec.count('u'), 1);
    const auto up =
        std::find_if(rec.all.begin(), rec.all.end(), [](const Report &r) { return r.kind == 'u'; });
    QCOMPARE(up->button, Qt::LeftButton);
    QCOMPARE(up->pos, QPoint(-1, -1));
    QCOMPARE(win()->DrawState, TDrawState::Idle);
    QVERIFY(!win()->imgWork->isCapturing());
    QVERIFY(squareIs(w->surface(), 2, 2, tile(4), Lines::On));
    dialog.close();
    menu.close();
    other.close();
    win()->scbMain->show();
    w->release(Qt::LeftButton, QPoint(-100, -100));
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
    QVERIFY(waitForPaint(win()->imgWork));
    win()->imgWork->installEventFilter(&watch);

    auto touch = [&](QPoint p) {
        watch.touched += QRect(cellPixel(PixelToCell(p.x()), PixelToCell(p.y())), QSize(32, 32));
    };
    const QPoint start(10, 10);
    touch(start);
    w->press(Qt::LeftButton, start);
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
        w->move(p);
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
    w->release(Qt::LeftButton, path.back());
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
    QVERIFY(waitForPaint(win()->stbMainPanel1));
    QVERIFY(waitForPaint(win()->stbMainPanel0));
    QObject *const watched[] = {win(), win()->stbMain, win()->stbMainPanel0, win()->stbMainPanel1};
    for (QObject *o : watched) {
        o->installEventFilter(&watch);
    }
    const QPoint start(10, 10);
    w->press(Qt::LeftButton, start);
    QApplication::processEvents();
    for (int i = 1; i <= 6; ++i) {
        w->move(start + QPoint(32 * i, 0));
        QApplication::processEvents();
    }
    w->release(Qt::LeftButton, start + QPoint(32 * 6, 0));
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
    QVERIFY(waitForExposed(&other));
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
    w->press(Qt::LeftButton, cellPixel(2, 2, 5, 5));
    w->move(cellPixel(3, 2, 5, 5));
    QVERIFY(win()->imgWork->isCapturing());

    ErrorBoxCatcher catcher; // no question, no error on closing
    if (!close) {
        w->destroy();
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
    QVERIFY(mapIs(win()->map, {{2, 2}, {3, 2}}, 4));
    QVERIFY(squareIs(w->surface(), 3, 2, tile(4), Lines::On));
    if (destroy) {
        w->destroy();
        afterTheWindow();
    } else {
        // The release after closing reaches no stroke.
        w->release(Qt::LeftButton, cellPixel(4, 2, 5, 5));
        QCOMPARE(rec.count('u'), 1);
        QVERIFY(mapIs(win()->map, {{2, 2}, {3, 2}}, 4));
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
    w->press(Qt::LeftButton, cellPixel(2, 2, 5, 5));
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
    QVERIFY(mapIs(win()->map, {{2, 2}}, 4));
    w->release(Qt::LeftButton, cellPixel(2, 2, 5, 5));
}

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
