// The window as built: controls, names, hints, sizes, positions, the cool bar,
// the scroll box and the status bar, with the default settings.
#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "windowharness.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <optional>

using vtme::TfrmMain;

namespace {

// Converting first means that pixel() and color.rgb() both give opaque values, so only red, green
// and blue can differ. The scan stops at the first pixel that does not match.
bool IsFilledWith(const QImage &image, const QColor &color)
{
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != color.rgb()) {
                return false;
            }
        }
    }
    // A null image has no rows, so the loops find no mismatch in it. This test keeps a failed grab
    // from counting as filled.
    return !shown.isNull();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so every case gets a newly built window. That is why the tests may resize,
// scroll or close the window without putting it back. The _data functions fill the table that the
// function of the same base name reads with QFETCH. The expected numbers depend on each other
// across tests: button positions, band heights and the scroll box must add up to the 792 x 566
// client area.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void controlNames_data();
    void controlNames();
    void buttons_data();
    void buttons();
    void separators();
    void downAtCreation();
    void dialogsAtFirstUse();
    void dialogsAtFirstUseBeforeAnyPaint_data();
    void dialogsAtFirstUseBeforeAnyPaint();
    void coolBar();
    void bandsStayInTopArea();
    void noToolBarMenu();
    void scrollBox();
    void scrollBoxLargerThanContent();
    void statusBar_data();
    void statusBar();
    void minimumSize();
    void hintShown_data();
    void hintShown();
    void closesWithoutQuestion();

private:
    // An optional lets init() build the window and cleanup() destroy it while the test object
    // itself lives on through the whole run.
    std::optional<vtme::test::EditorWindow> mEditor;
    // Taken from mEditor in init() and usable only until cleanup(). It does not own the window.
    TfrmMain *mW = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Written once, before the first window is built. If this check fails, Qt Test runs none of
    // the test functions.
    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
}

void TestMainWindow::init()
{
    // The catcher must exist before the window is built, so that an error box raised during
    // start-up is recorded.
    vtme::test::ErrorBoxCatcher catcher;
    mEditor.emplace(vtme::test::AsTheyStand);
    // Checked before ok, so that a failed start-up reports the texts of its boxes, joined with a
    // bar, and not just a false flag.
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join('|')));
    QVERIFY(mEditor->ok);
    mW = mEditor->get();
}

void TestMainWindow::cleanup()
{
    // Cleared before the window goes, so that no stale pointer is left between two tests.
    mW = nullptr;
    mEditor.reset();
}

void TestMainWindow::window()
{
    QCOMPARE(mW->objectName(), QString("frmMain"));
    QCOMPARE(mW->windowTitle(), QString("Vantrel Map Editor"));
    QCOMPARE(mW->size(), QSize(792, 566)); // the client area
    // The expected place is the frame centred in the available area. On a desktop 1920 wide, a
    // frameless window of 792 starts at (1920 - 792) / 2 = 564. On one only 640 wide the half
    // difference is -76, and max() turns it into 0, so the window starts at the desktop's left
    // edge and does not hang off it.
    const QRect desktop = mW->screen()->availableGeometry();
    const QRect outer = mW->frameGeometry();
    QCOMPARE(outer.x(), desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2));
    QCOMPARE(outer.y(), desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
    QCOMPARE(mW->windowState(), Qt::WindowNoState);
    // The designed font where the desktop has it, else its own sans-serif.
    const QString designed = QStringLiteral("MS Sans Serif");
    QCOMPARE(mW->font().family(),
             QFontDatabase::hasFamily(designed)
                 ? designed
                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(mW->stbMainPanel0->font().family(), mW->font().family()); // children follow
    QCOMPARE(mW->font().pixelSize(), 11);
    QCOMPARE(mW->font().weight(), QFont::Normal);
    QVERIFY(!mW->font().italic());
    QCOMPARE(mW->backgroundRole(), QPalette::Button);
    QVERIFY(mW->autoFillBackground());
    const QList<QSize> iconSizes = mW->windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(48, 48)));
    QVERIFY(mW->menuWidget() == nullptr); // no menu
}

// Each row pairs an object name with the class the object must be or derive from. The tile buttons
// are numbered from 1, so the loop yields tbbN1 to tbbN19.
void TestMainWindow::controlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    for (const char *bar : {"tbrIO", "tbrSite", "tbrTiles1", "tbrTiles2"}) {
        QTest::newRow(bar) << bar << "QToolBar";
    }
    for (const char *button :
         {"tbbNew", "tbbOpen", "tbbSave", "tbbRefresh", "tbbGrid", "tbbWexal"}) {
        QTest::newRow(button) << button << "QToolButton";
    }
    for (int i = 1; i <= 19; ++i) {
        const QString name = QStringLiteral("tbbN%1").arg(i);
        QTest::newRow(qPrintable(name)) << name << "QToolButton";
    }
    QTest::newRow("scbMain") << "scbMain"
                             << "QScrollArea";
    QTest::newRow("imgWork") << "imgWork"
                             << "vtme::MapImage";
    QTest::newRow("Label1") << "Label1"
                            << "QLabel";
    QTest::newRow("stbMain") << "stbMain"
                             << "QStatusBar";
}

void TestMainWindow::controlNames()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // Searched as a plain QObject, so an object of the wrong class is still found and fails at the
    // class check, not as a missing name.
    QObject *found = mW->findChild<QObject *>(name);
    QVERIFY2(found, qPrintable(name));
    // inherits() also accepts subclasses, so a control may be a specialised QToolButton or
    // QToolBar and still pass.
    QVERIFY(found->inherits(qPrintable(className)));

    // The public member of that name is that very object.
    const QHash<QString, QObject *> members = {
        {"tbrIO", mW->tbrIO},         {"tbrSite", mW->tbrSite},       {"tbrTiles1", mW->tbrTiles1},
        {"tbrTiles2", mW->tbrTiles2}, {"tbbNew", mW->tbbNew},         {"tbbOpen", mW->tbbOpen},
        {"tbbSave", mW->tbbSave},     {"tbbRefresh", mW->tbbRefresh}, {"tbbGrid", mW->tbbGrid},
        {"tbbWexal", mW->tbbWexal},   {"scbMain", mW->scbMain},       {"imgWork", mW->imgWork},
        {"Label1", mW->Label1},       {"stbMain", mW->stbMain}};
    // The anchors and the digits keep tbbNew out: "ew" is not a number, so that name is looked up
    // in the table above.
    static const QRegularExpression TileButton("^tbbN(\\d+)$");
    if (const QRegularExpressionMatch match = TileButton.match(name); match.hasMatch()) {
        // Names count from 1 and the list from 0: tbbN7 captures 7 and is compared with element 6.
        QCOMPARE(mW->tileButtons().at(match.captured(1).toInt() - 1), found);
    } else {
        // A name absent from the table gives a null pointer. As found is known not to be null
        // here, a row added without its table entry fails.
        QCOMPARE(members.value(name), found);
    }
}

void TestMainWindow::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QPoint>("pos"); // in the bar, behind its 9-pixel gripper, at the
                                     // designed window size
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("iconSize");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("checkable");

    // The sizes explain the offsets below. Three buttons of 38 end at 114, a separator of 8 puts
    // tbbRefresh at 122, its 38 end at 160, and another separator puts tbbGrid at 168. Changing a
    // width here means changing each offset after it, and those in separators().
    const QSize io(38, 35), ioIcon(23, 24), tile(39, 38), tileIcon(32, 32);
    QTest::newRow("tbbNew") << "tbbNew"
                            << "tbrIO" << QPoint(9, 1) << io << ioIcon << "New map" << false;
    QTest::newRow("tbbOpen") << "tbbOpen"
                             << "tbrIO" << QPoint(9 + 38, 1) << io << ioIcon << "Open an existing"
                             << false;
    QTest::newRow("tbbSave") << "tbbSave"
                             << "tbrIO" << QPoint(9 + 76, 1) << io << ioIcon << "Save map" << false;
    QTest::newRow("tbbRefresh") << "tbbRefresh"
                                << "tbrIO" << QPoint(9 + 122, 1) << io << ioIcon << "Refresh"
                                << false;
    QTest::newRow("tbbGrid") << "tbbGrid"
                             << "tbrIO" << QPoint(9 + 168, 1) << io << ioIcon << "Grid on/off"
                             << true;
    QTest::newRow("tbbWexal") << "tbbWexal"
                              << "tbrSite" << QPoint(9, 0) << QSize(95, 37) << QSize(88, 31)
                              << "Visit " VTME_SITE_NAME << false;
    for (int i = 0; i < 19; ++i) {
        const QString name = QStringLiteral("tbbN%1").arg(i + 1);
        // The first seven tiles go on tbrTiles1 and the other twelve on tbrTiles2, where the
        // offset starts again from 0. With i = 6, tbbN7 has left = 234. With i = 7, tbbN8 has left
        // = 0 on the second bar. With i = 18, tbbN19 has left = 39 * 11 = 429.
        const bool first = i < 7;
        const int left = 39 * (first ? i : i - 7);
        // Tile bars carry a 2-pixel line along their top.
        QTest::newRow(qPrintable(name)) << name << (first ? "tbrTiles1" : "tbrTiles2")
                                        << QPoint(9 + left, 2) << tile << tileIcon << "" << true;
    }
}

void TestMainWindow::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, bar);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QSize, iconSize);
    QFETCH(QString, hint);
    QFETCH(bool, checkable);

    auto *button = mW->findChild<QToolButton *>(name);
    QVERIFY(button);
    // The parent is checked before the position, because pos() is relative to it.
    QCOMPARE(button->parentWidget()->objectName(), bar);
    QCOMPARE(button->size(), size);
    QCOMPARE(button->iconSize(), iconSize);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->toolTip(), hint);
    QVERIFY(button->text().isEmpty());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly); // no captions
    QVERIFY(button->autoRaise());                                // flat
    QCOMPARE(button->isCheckable(), checkable);
    QCOMPARE(button->pos(), pos);
    // A tool bar hides buttons it has no room for, so this also shows that the bar is long enough
    // at the designed size.
    QVERIFY(button->isVisible());
}

// A separator is an action, so its width and position are read from the widget the bar made for
// it. The first follows three buttons of 38, at 114, and the second follows 114 + 8 + 38 = 160,
// both counted from behind the 9-pixel gripper.
void TestMainWindow::separators()
{
    for (QAction *separator : {mW->ToolButton1, mW->ToolButton3}) {
        QVERIFY(separator->isSeparator());
        QWidget *shown = mW->tbrIO->widgetForAction(separator);
        QVERIFY(shown);
        QCOMPARE(shown->width(), 8);
    }
    QCOMPARE(mW->ToolButton1->objectName(), QString("ToolButton1"));
    QCOMPARE(mW->ToolButton3->objectName(), QString("ToolButton3"));
    QCOMPARE(mW->tbrIO->widgetForAction(mW->ToolButton1)->x(), 9 + 114);
    QCOMPARE(mW->tbrIO->widgetForAction(mW->ToolButton3)->x(), 9 + 160);
}

void TestMainWindow::downAtCreation()
{
    QVERIFY(mW->tbbGrid->isChecked());
    const auto tiles = mW->tileButtons();
    // Only the first tile, tbbN1, starts out chosen. The loop also checks that the other eighteen
    // are up.
    for (int i = 0; i < 19; ++i) {
        QCOMPARE(tiles[i]->isChecked(), i == 0);
    }
    for (QToolButton *push : {mW->tbbNew, mW->tbbOpen, mW->tbbSave, mW->tbbRefresh, mW->tbbWexal}) {
        QVERIFY(!push->isChecked() && !push->isDown());
    }
}

void TestMainWindow::dialogsAtFirstUse()
{
    // A file dialog costs as much as the rest of the start-up: none is made
    // until a command needs it, not even once the window has painted and the
    // event loop has run dry.
    QVERIFY(vtme::test::WaitForPaint(mW->imgWork));
    int looks = 0; // the first look is before the loop runs, the second once it has run dry
    QVERIFY(vtme::test::WaitUntil([&] { return ++looks > 1; }));
    QVERIFY(mW->findChild<QFileDialog *>() == nullptr);
    QVERIFY(mW->cdlOpen == nullptr && mW->cdlSave == nullptr);

    // One step for each of the three clicks below, in order. The driver has to be in place before
    // the first click, since a modal dialog holds up the click that opened it until something
    // closes it.
    vtme::test::ModalDriver driver({vtme::test::DialogStep{{}, -1, false},
                                    vtme::test::DialogStep{{}, -1, false},
                                    vtme::test::DialogStep{{}, -1, false}});
    QTest::mouseClick(mW->tbbSave, Qt::LeftButton);
    QVERIFY(mW->cdlSave != nullptr);
    QVERIFY(mW->cdlOpen == nullptr); // each dialog at its own first use
    // Finding the dialog by name proves that it belongs to the window's object tree. With the
    // window as its parent, Qt deletes the dialog together with it.
    QCOMPARE(mW->findChild<QFileDialog *>("cdlSave"), mW->cdlSave);
    QCOMPARE(mW->cdlSave->parentWidget(), mW);
    // Kept to compare with after the second save. A dialog made anew for each use would show up as
    // a different pointer, or as a third dialog in the count below.
    QFileDialog *const save = mW->cdlSave;
    QTest::mouseClick(mW->tbbOpen, Qt::LeftButton);
    QVERIFY(mW->cdlOpen != nullptr);
    QCOMPARE(mW->findChild<QFileDialog *>("cdlOpen"), mW->cdlOpen);
    QCOMPARE(mW->cdlOpen->parentWidget(), mW);
    // Made once: a later use keeps the same dialog.
    QTest::mouseClick(mW->tbbSave, Qt::LeftButton);
    QCOMPARE(mW->cdlSave, save);
    QCOMPARE(mW->findChildren<QFileDialog *>().size(), 2);
    QCOMPARE(driver.visits.size(), 3);
    QCOMPARE(driver.visits[0].dialog, QString("cdlSave"));
    QCOMPARE(driver.visits[1].dialog, QString("cdlOpen"));
    QCOMPARE(driver.visits[2].dialog, QString("cdlSave"));
    QVERIFY(driver.clean());
}

void TestMainWindow::dialogsAtFirstUseBeforeAnyPaint_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("Open") << true;
    QTest::newRow("Save") << false;
}

void TestMainWindow::dialogsAtFirstUseBeforeAnyPaint()
{
    QFETCH(bool, open);
    // A second window, next to the one init() has already shown. It has to be separate, because
    // the fixture's window may have painted by now.
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &hidden = *built; // never shown, never painted
    QVERIFY(hidden.cdlOpen == nullptr && hidden.cdlSave == nullptr);
    vtme::test::ModalDriver driver({vtme::test::DialogStep{{}, -1, false}});
    if (open) {
        // The handler is called directly, as a window that is not shown cannot take a mouse click.
        hidden.tbbOpenClick();
    } else {
        hidden.tbbSaveClick();
    }
    QCOMPARE(driver.visits.size(), 1);
    QCOMPARE(driver.visits[0].dialog, open ? QString("cdlOpen") : QString("cdlSave"));
    QVERIFY(driver.clean());
    // Exactly one dialog may exist now. In the Open row cdlOpen is set and cdlSave is still null,
    // and in the Save row it is the other way round.
    QCOMPARE(hidden.cdlOpen != nullptr, open);
    QCOMPARE(hidden.cdlSave != nullptr, !open);
}

void TestMainWindow::coolBar()
{
    for (QToolBar *band : mW->cbrMainBands()) {
        QCOMPARE(mW->toolBarArea(band), Qt::TopToolBarArea);
        QVERIFY(band->isVisible());
    }
    const QRect io = mW->tbrIO->geometry();
    const QRect site = mW->tbrSite->geometry();
    const QRect tiles1 = mW->tbrTiles1->geometry();
    const QRect tiles2 = mW->tbrTiles2->geometry();
    // Row 1: tbrIO as designed, the site band after it to the right end.
    QCOMPARE(io.topLeft(), QPoint(0, 0));
    QCOMPARE(io.width(), 679);
    QCOMPARE(site.y(), 0);
    QCOMPARE(site.x(), 679);
    // QRect::right() is x + width - 1, so a band from 679 to the end of a 792-wide window has its
    // right at 791.
    QCOMPARE(site.right(), mW->width() - 1);
    QCOMPARE(site.height(), 37);
    // Rows 2 and 3, full width, each 40 high: the cool bar is 117 high.
    QCOMPARE(tiles1.topLeft(), QPoint(0, 37));
    QCOMPARE(tiles2.topLeft(), QPoint(0, 77));
    QCOMPARE(tiles1.size(), QSize(792, 40));
    QCOMPARE(tiles2.size(), QSize(792, 40));
    // The heights add up to the client area: 37 + 40 + 40 = 117 for the bands, 430 for the scroll
    // box and 19 for the status bar make 566.
    QCOMPARE(mW->scbMain->geometry(), QRect(0, 117, 792, 430));
}

// The user may drag a band to another place in the top area, but cannot dock it at another edge or
// float it as a window of its own.
void TestMainWindow::bandsStayInTopArea()
{
    for (QToolBar *band : mW->cbrMainBands()) {
        QVERIFY(band->isMovable());
        QVERIFY(!band->isFloatable());
        QCOMPARE(band->allowedAreas(), Qt::TopToolBarArea);
        QCOMPARE(band->orientation(), Qt::Horizontal);
    }
}

void TestMainWindow::noToolBarMenu()
{
    // Qt's tool bar menu would let the user hide and re-show bands.
    QMainWindow *base = mW;
    // Called through the QMainWindow base, where the function is public and virtual, so an
    // override in the window's class still answers.
    QVERIFY(base->createPopupMenu() == nullptr);
    // This point is on the 9-pixel gripper, left of the first button, so the event reaches the bar
    // itself. If the bar does not accept it, Qt passes it on to the main window, which is where
    // the menu would come from.
    const QPoint at(3, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, mW->tbrIO->mapToGlobal(at));
    QApplication::sendEvent(mW->tbrIO, &event);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void TestMainWindow::scrollBox()
{
    QScrollArea *box = mW->scbMain;
    QCOMPARE(box->frameShadow(), QFrame::Sunken);
    QVERIFY(box->frameShape() != QFrame::NoFrame);
    QVERIFY(!box->widgetResizable());
    QWidget *content = box->widget();
    // The size follows from the parts: 8 before the image, 832 x 608 for the image and 9 after it
    // give 849 x 625. Label1, at 841,617 and 8 x 8, ends exactly at that corner.
    QCOMPARE(content->size(), QSize(849, 625));
    // The 8-pixel margin around the image shows the button face.
    QVERIFY(IsFilledWith(content->grab(QRect(0, 0, 8, 8)).toImage(),
                         mW->palette().color(QPalette::Button)));
    QCOMPARE(mW->imgWork->parentWidget(), content);
    QCOMPARE(mW->imgWork->geometry(), QRect(8, 8, 832, 608));
    QCOMPARE(mW->Label1->parentWidget(), content);
    QCOMPARE(mW->Label1->geometry(), QRect(841, 617, 8, 8));
    QVERIFY(mW->Label1->text().isEmpty());
    QCOMPARE(mW->imgWork->cursor().shape(), Qt::PointingHandCursor);

    // At the first size the box is smaller than its content.
    QScrollBar *h = box->horizontalScrollBar();
    QScrollBar *v = box->verticalScrollBar();
    QVERIFY(h->isVisible());
    QVERIFY(v->isVisible());
    // Scrolled to the start, 8 pixels precede the image; to the end, 9 follow.
    QWidget *viewport = box->viewport();
    QCOMPARE(mW->imgWork->mapTo(viewport, QPoint(0, 0)), QPoint(8, 8));
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    // The point 832,608 is the first one past the image's bottom right corner, so its distance to
    // the viewport's end is the margin that follows the image.
    const QPoint end = mW->imgWork->mapTo(viewport, QPoint(832, 608));
    QCOMPARE(QPoint(viewport->width() - end.x(), viewport->height() - end.y()), QPoint(9, 9));
    // One arrow step moves the content 8 pixels, on either bar.
    h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(mW->imgWork->mapTo(viewport, QPoint(832, 608)), end + QPoint(8, 8));
    // Dragging a bar's slider moves the content before the slider is let go.
    for (QScrollBar *bar : {h, v}) {
        const QPoint before = mW->imgWork->mapTo(viewport, QPoint(0, 0));
        // While the slider is held down, the bar's value follows its position only if tracking is
        // on. Without tracking the content would stay put until release, and during would equal
        // before. Each bar is left at its minimum, which brings the image back to 8,8 for the last
        // check.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->minimum());
        const QPoint during = mW->imgWork->mapTo(viewport, QPoint(0, 0));
        bar->setSliderDown(false);
        QVERIFY(during != before);
    }
    QCOMPARE(mW->imgWork->mapTo(viewport, QPoint(0, 0)), QPoint(8, 8));
}

void TestMainWindow::scrollBoxLargerThanContent()
{
    // As when maximized on a large screen: no bars, the image stays at 8,8.
    mW->resize(1400, 1000);
    // The result is not checked on purpose of the lines below: if the wait runs out, the
    // comparisons after it fail and name the value that is wrong.
    vtme::test::WaitUntil([&] {
        return mW->scbMain->width() == 1400 && !mW->scbMain->horizontalScrollBar()->isVisible() &&
               !mW->scbMain->verticalScrollBar()->isVisible();
    });
    QCOMPARE(mW->scbMain->width(), 1400);
    QVERIFY(!mW->scbMain->horizontalScrollBar()->isVisible());
    QVERIFY(!mW->scbMain->verticalScrollBar()->isVisible());
    QCOMPARE(mW->imgWork->mapTo(mW->scbMain->viewport(), QPoint(0, 0)), QPoint(8, 8));
    // Beyond the content the viewport shows the button face.
    QWidget *viewport = mW->scbMain->viewport();
    // The content ends 849 pixels in and the box is 1400 wide, so this 20-pixel square at the
    // right end lies wholly beyond it.
    QVERIFY(IsFilledWith(viewport->grab(QRect(viewport->width() - 20, 0, 20, 20)).toImage(),
                         mW->palette().color(QPalette::Button)));
}

// Panel 0 keeps its 500 pixels at any of these widths and panel 1 takes the rest: 292, 140 and
// 800.
void TestMainWindow::statusBar_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("designed") << 792;
    QTest::newRow("narrow") << 640;
    QTest::newRow("wide") << 1300;
}

void TestMainWindow::statusBar()
{
    QFETCH(int, width);
    mW->resize(width, 566);
    vtme::test::WaitUntil([&] { return mW->stbMain->width() == width; });
    QCOMPARE(mW->stbMain->width(), width);
    QCOMPARE(mW->stbMain->height(), 19);
    QCOMPARE(mW->stbMain->geometry().bottom(), mW->height() - 1);
    // Mapped into the status bar's own coordinates, so the check holds whether or not the panel is
    // a direct child of the bar. The 2 pixels above a panel and its 17 make up the bar's height of
    // 19.
    const QRect panel0(mW->stbMainPanel0->mapTo(mW->stbMain, QPoint(0, 0)),
                       mW->stbMainPanel0->size());
    const QRect panel1(mW->stbMainPanel1->mapTo(mW->stbMain, QPoint(0, 0)),
                       mW->stbMainPanel1->size());
    QCOMPARE(panel0, QRect(0, 2, 500, 17));
    QCOMPARE(panel1, QRect(500, 2, width - 500, 17)); // to the right end
    // The size grip sits over panel 1's right end and takes the pointer there.
    auto *grip = mW->stbMain->findChild<QSizeGrip *>();
    QVERIFY(grip && grip->isVisible());
    QCOMPARE(grip->geometry().right(), width - 1);
    // childAt() gives the topmost child at a point, so this fails if panel 1 covers the grip.
    QCOMPARE(mW->stbMain->childAt(grip->geometry().center()), grip);
    QCOMPARE(mW->stbMainPanel0->frameStyle(), QFrame::Panel | QFrame::Sunken);
    QCOMPARE(mW->stbMainPanel1->frameStyle(), QFrame::Panel | QFrame::Sunken);
    QCOMPARE(mW->stbMainPanel0->text(), QString("Vantrel Map Editor by Wexal - " VTME_SITE_NAME));
    QCOMPARE(mW->stbMainPanel1->text(), QString("0;0"));
}

void TestMainWindow::minimumSize()
{
    // The outer minimum is 640 x 480; offscreen windows have no frame.
    const QSize frame = mW->frameGeometry().size() - mW->size();
    // Qt's minimumSize() leaves the frame out, so the frame is added back before comparing. With a
    // frame of, say, 2 x 24, the minimum would have to be 638 x 456.
    QCOMPARE(mW->minimumSize() + frame, QSize(640, 480));
    // Smaller than the minimum in both directions, so resize() has to stop at the minimum.
    mW->resize(300, 200);
    vtme::test::WaitUntil([&] { return mW->size() == QSize(640, 480) - frame; });
    QCOMPARE(mW->size(), QSize(640, 480) - frame);
}

// The first and the last tile stand for the tile buttons, which have an empty hint. buttons()
// checks the hint text of all nineteen.
void TestMainWindow::hintShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint"); // empty: no hint shows
    QTest::newRow("tbbNew") << "tbbNew"
                            << "New map";
    QTest::newRow("tbbGrid") << "tbbGrid"
                             << "Grid on/off";
    QTest::newRow("tbbWexal") << "tbbWexal"
                              << "Visit " VTME_SITE_NAME;
    QTest::newRow("tbbN1") << "tbbN1"
                           << "";
    QTest::newRow("tbbN19") << "tbbN19"
                            << "";
}

void TestMainWindow::hintShown()
{
    // What resting the pointer on the button shows.
    QFETCH(QString, name);
    QFETCH(QString, hint);
    auto *button = mW->findChild<QToolButton *>(name);
    // The tool tip is shared by the whole application and may take a moment to go. One left from
    // before would satisfy the visibility check for the wrong button.
    QToolTip::hideText();
    QVERIFY(vtme::test::WaitUntil([] { return !QToolTip::isVisible(); }));
    const QPoint at(button->width() / 2, button->height() / 2);
    // Sent straight to the button, so the test needs neither a real pointer nor the delay before a
    // hint appears.
    QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &event);
    if (hint.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(vtme::test::WaitUntil([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), hint);
    }
    // Leaves no hint on the screen for the next row.
    QToolTip::hideText();
}

void TestMainWindow::closesWithoutQuestion()
{
    // Set up before close(), so that a box opened while closing is caught.
    vtme::test::ErrorBoxCatcher catcher; // a question would be a box or a dialog
    QVERIFY(mW->close());
    QVERIFY(!mW->isVisible());
    // Lets events that are already queued run first, so that a box opened by one of them is still
    // counted below.
    QCoreApplication::processEvents();
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(catcher.unexpected, 0);
}

// Supplies main() with a QApplication and runs the slots. The moc output is included after it
// because a class with Q_OBJECT that is defined in a source file needs its meta-object code in the
// same file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
