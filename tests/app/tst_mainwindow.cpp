// The window as built: controls, names, hints, sizes, positions, the cool bar,
// the scroll box and the status bar, with the default settings.
#include "mainfrm.h"
#include "mapimage.h"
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

bool isFilledWith(const QImage &image, const QColor &color)
{
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != color.rgb()) {
                return false;
            }
        }
    }
    return !shown.isNull();
}

} // namespace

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
    std::optional<vtme::test::EditorWindow> editor;
    TfrmMain *w = nullptr;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(vtme::test::writeIni(vtme::test::DefaultIni));
}

void TestMainWindow::init()
{
    vtme::test::ErrorBoxCatcher catcher;
    editor.emplace(vtme::test::AsTheyStand);
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join('|')));
    QVERIFY(editor->ok);
    w = editor->get();
}

void TestMainWindow::cleanup()
{
    w = nullptr;
    editor.reset();
}

void TestMainWindow::window()
{
    QCOMPARE(w->objectName(), QString("frmMain"));
    QCOMPARE(w->windowTitle(), QString("Vantrel Map Editor"));
    QCOMPARE(w->size(), QSize(792, 566)); // the client area
    const QRect desktop = w->screen()->availableGeometry();
    const QRect outer = w->frameGeometry();
    QCOMPARE(outer.x(), desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2));
    QCOMPARE(outer.y(), desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
    QCOMPARE(w->windowState(), Qt::WindowNoState);
    // The designed font where the desktop has it, else its own sans-serif.
    const QString designed = QStringLiteral("MS Sans Serif");
    QCOMPARE(w->font().family(),
             QFontDatabase::hasFamily(designed)
                 ? designed
                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(w->stbMainPanel0->font().family(), w->font().family()); // children follow
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->font().weight(), QFont::Normal);
    QVERIFY(!w->font().italic());
    QCOMPARE(w->backgroundRole(), QPalette::Button);
    QVERIFY(w->autoFillBackground());
    const QList<QSize> iconSizes = w->windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(48, 48)));
    QVERIFY(w->menuWidget() == nullptr); // no menu
}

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
    QObject *found = w->findChild<QObject *>(name);
    QVERIFY2(found, qPrintable(name));
    QVERIFY(found->inherits(qPrintable(className)));

    // The public member of that name is that very object.
    const QHash<QString, QObject *> members = {
        {"tbrIO", w->tbrIO},         {"tbrSite", w->tbrSite},       {"tbrTiles1", w->tbrTiles1},
        {"tbrTiles2", w->tbrTiles2}, {"tbbNew", w->tbbNew},         {"tbbOpen", w->tbbOpen},
        {"tbbSave", w->tbbSave},     {"tbbRefresh", w->tbbRefresh}, {"tbbGrid", w->tbbGrid},
        {"tbbWexal", w->tbbWexal},   {"scbMain", w->scbMain},       {"imgWork", w->imgWork},
        {"Label1", w->Label1},       {"stbMain", w->stbMain}};
    static const QRegularExpression tileButton("^tbbN(\\d+)$");
    if (const QRegularExpressionMatch match = tileButton.match(name); match.hasMatch()) {
        QCOMPARE(w->tileButtons().at(match.captured(1).toInt() - 1), found);
    } else {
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

    auto *button = w->findChild<QToolButton *>(name);
    QVERIFY(button);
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
    QVERIFY(button->isVisible());
}

void TestMainWindow::separators()
{
    for (QAction *separator : {w->ToolButton1, w->ToolButton3}) {
        QVERIFY(separator->isSeparator());
        QWidget *shown = w->tbrIO->widgetForAction(separator);
        QVERIFY(shown);
        QCOMPARE(shown->width(), 8);
    }
    QCOMPARE(w->ToolButton1->objectName(), QString("ToolButton1"));
    QCOMPARE(w->ToolButton3->objectName(), QString("ToolButton3"));
    QCOMPARE(w->tbrIO->widgetForAction(w->ToolButton1)->x(), 9 + 114);
    QCOMPARE(w->tbrIO->widgetForAction(w->ToolButton3)->x(), 9 + 160);
}

void TestMainWindow::downAtCreation()
{
    QVERIFY(w->tbbGrid->isChecked());
    const auto tiles = w->tileButtons();
    for (int i = 0; i < 19; ++i) {
        QCOMPARE(tiles[i]->isChecked(), i == 0);
    }
    for (QToolButton *push : {w->tbbNew, w->tbbOpen, w->tbbSave, w->tbbRefresh, w->tbbWexal}) {
        QVERIFY(!push->isChecked() && !push->isDown());
    }
}

void TestMainWindow::dialogsAtFirstUse()
{
    // A file dialog costs as much as the rest of the start-up: none is made
    // until a command needs it, not even once the window has painted and the
    // event loop has run dry.
    QVERIFY(vtme::test::waitForPaint(w->imgWork));
    int looks = 0; // the first look is before the loop runs, the second once it has run dry
    QVERIFY(vtme::test::waitUntil([&] { return ++looks > 1; }));
    QVERIFY(w->findChild<QFileDialog *>() == nullptr);
    QVERIFY(w->cdlOpen == nullptr && w->cdlSave == nullptr);

    vtme::test::ModalDriver driver({vtme::test::DialogStep{{}, -1, false},
                                    vtme::test::DialogStep{{}, -1, false},
                                    vtme::test::DialogStep{{}, -1, false}});
    QTest::mouseClick(w->tbbSave, Qt::LeftButton);
    QVERIFY(w->cdlSave != nullptr);
    QVERIFY(w->cdlOpen == nullptr); // each dialog at its own first use
    QCOMPARE(w->findChild<QFileDialog *>("cdlSave"), w->cdlSave);
    QCOMPARE(w->cdlSave->parentWidget(), w);
    QFileDialog *const save = w->cdlSave;
    QTest::mouseClick(w->tbbOpen, Qt::LeftButton);
    QVERIFY(w->cdlOpen != nullptr);
    QCOMPARE(w->findChild<QFileDialog *>("cdlOpen"), w->cdlOpen);
    QCOMPARE(w->cdlOpen->parentWidget(), w);
    // Made once: a later use keeps the same dialog.
    QTest::mouseClick(w->tbbSave, Qt::LeftButton);
    QCOMPARE(w->cdlSave, save);
    QCOMPARE(w->findChildren<QFileDialog *>().size(), 2);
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
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &hidden = *built; // never shown, never painted
    QVERIFY(hidden.cdlOpen == nullptr && hidden.cdlSave == nullptr);
    vtme::test::ModalDriver driver({vtme::test::DialogStep{{}, -1, false}});
    if (open) {
        hidden.tbbOpenClick();
    } else {
        hidden.tbbSaveClick();
    }
    QCOMPARE(driver.visits.size(), 1);
    QCOMPARE(driver.visits[0].dialog, open ? QString("cdlOpen") : QString("cdlSave"));
    QVERIFY(driver.clean());
    QCOMPARE(hidden.cdlOpen != nullptr, open);
    QCOMPARE(hidden.cdlSave != nullptr, !open);
}

void TestMainWindow::coolBar()
{
    for (QToolBar *band : w->cbrMainBands()) {
        QCOMPARE(w->toolBarArea(band), Qt::TopToolBarArea);
        QVERIFY(band->isVisible());
    }
    const QRect io = w->tbrIO->geometry();
    const QRect site = w->tbrSite->geometry();
    const QRect tiles1 = w->tbrTiles1->geometry();
    const QRect tiles2 = w->tbrTiles2->geometry();
    // Row 1: tbrIO as designed, the site band after it to the right end.
    QCOMPARE(io.topLeft(), QPoint(0, 0));
    QCOMPARE(io.width(), 679);
    QCOMPARE(site.y(), 0);
    QCOMPARE(site.x(), 679);
    QCOMPARE(site.right(), w->width() - 1);
    QCOMPARE(site.height(), 37);
    // Rows 2 and 3, full width, each 40 high: the cool bar is 117 high.
    QCOMPARE(tiles1.topLeft(), QPoint(0, 37));
    QCOMPARE(tiles2.topLeft(), QPoint(0, 77));
    QCOMPARE(tiles1.size(), QSize(792, 40));
    QCOMPARE(tiles2.size(), QSize(792, 40));
    QCOMPARE(w->scbMain->geometry(), QRect(0, 117, 792, 430));
}

void TestMainWindow::bandsStayInTopArea()
{
    for (QToolBar *band : w->cbrMainBands()) {
        QVERIFY(band->isMovable());
        QVERIFY(!band->isFloatable());
        QCOMPARE(band->allowedAreas(), Qt::TopToolBarArea);
        QCOMPARE(band->orientation(), Qt::Horizontal);
    }
}

void TestMainWindow::noToolBarMenu()
{
    // Qt's tool bar menu would let the user hide and re-show bands.
    QMainWindow *base = w;
    QVERIFY(base->createPopupMenu() == nullptr);
    const QPoint at(3, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->tbrIO->mapToGlobal(at));
    QApplication::sendEvent(w->tbrIO, &event);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void TestMainWindow::scrollBox()
{
    QScrollArea *box = w->scbMain;
    QCOMPARE(box->frameShadow(), QFrame::Sunken);
    QVERIFY(box->frameShape() != QFrame::NoFrame);
    QVERIFY(!box->widgetResizable());
    QWidget *content = box->widget();
    QCOMPARE(content->size(), QSize(849, 625));
    // The 8-pixel margin around the image shows the button face.
    QVERIFY(isFilledWith(content->grab(QRect(0, 0, 8, 8)).toImage(),
                         w->palette().color(QPalette::Button)));
    QCOMPARE(w->imgWork->parentWidget(), content);
    QCOMPARE(w->imgWork->geometry(), QRect(8, 8, 832, 608));
    QCOMPARE(w->Label1->parentWidget(), content);
    QCOMPARE(w->Label1->geometry(), QRect(841, 617, 8, 8));
    QVERIFY(w->Label1->text().isEmpty());
    QCOMPARE(w->imgWork->cursor().shape(), Qt::PointingHandCursor);

    // At the first size the box is smaller than its content.
    QScrollBar *h = box->horizontalScrollBar();
    QScrollBar *v = box->verticalScrollBar();
    QVERIFY(h->isVisible());
    QVERIFY(v->isVisible());
    // Scrolled to the start, 8 pixels precede the image; to the end, 9 follow.
    QWidget *viewport = box->viewport();
    QCOMPARE(w->imgWork->mapTo(viewport, QPoint(0, 0)), QPoint(8, 8));
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    const QPoint end = w->imgWork->mapTo(viewport, QPoint(832, 608));
    QCOMPARE(QPoint(viewport->width() - end.x(), viewport->height() - end.y()), QPoint(9, 9));
    // One arrow step moves the content 8 pixels, on either bar.
    h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(w->imgWork->mapTo(viewport, QPoint(832, 608)), end + QPoint(8, 8));
    // Dragging a bar's slider moves the content before the slider is let go.
    for (QScrollBar *bar : {h, v}) {
        const QPoint before = w->imgWork->mapTo(viewport, QPoint(0, 0));
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->minimum());
        const QPoint during = w->imgWork->mapTo(viewport, QPoint(0, 0));
        bar->setSliderDown(false);
        QVERIFY(during != before);
    }
    QCOMPARE(w->imgWork->mapTo(viewport, QPoint(0, 0)), QPoint(8, 8));
}

void TestMainWindow::scrollBoxLargerThanContent()
{
    // As when maximized on a large screen: no bars, the image stays at 8,8.
    w->resize(1400, 1000);
    vtme::test::waitUntil([&] {
        return w->scbMain->width() == 1400 && !w->scbMain->horizontalScrollBar()->isVisible() &&
               !w->scbMain->verticalScrollBar()->isVisible();
    });
    QCOMPARE(w->scbMain->width(), 1400);
    QVERIFY(!w->scbMain->horizontalScrollBar()->isVisible());
    QVERIFY(!w->scbMain->verticalScrollBar()->isVisible());
    QCOMPARE(w->imgWork->mapTo(w->scbMain->viewport(), QPoint(0, 0)), QPoint(8, 8));
    // Beyond the content the viewport shows the button face.
    QWidget *viewport = w->scbMain->viewport();
    QVERIFY(isFilledWith(viewport->grab(QRect(viewport->width() - 20, 0, 20, 20)).toImage(),
                         w->palette().color(QPalette::Button)));
}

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
    w->resize(width, 566);
    vtme::test::waitUntil([&] { return w->stbMain->width() == width; });
    QCOMPARE(w->stbMain->width(), width);
    QCOMPARE(w->stbMain->height(), 19);
    QCOMPARE(w->stbMain->geometry().bottom(), w->height() - 1);
    const QRect panel0(w->stbMainPanel0->mapTo(w->stbMain, QPoint(0, 0)), w->stbMainPanel0->size());
    const QRect panel1(w->stbMainPanel1->mapTo(w->stbMain, QPoint(0, 0)), w->stbMainPanel1->size());
    QCOMPARE(panel0, QRect(0, 2, 500, 17));
    QCOMPARE(panel1, QRect(500, 2, width - 500, 17)); // to the right end
    // The size grip sits over panel 1's right end and takes the pointer there.
    auto *grip = w->stbMain->findChild<QSizeGrip *>();
    QVERIFY(grip && grip->isVisible());
    QCOMPARE(grip->geometry().right(), width - 1);
    QCOMPARE(w->stbMain->childAt(grip->geometry().center()), grip);
    QCOMPARE(w->stbMainPanel0->frameStyle(), QFrame::Panel | QFrame::Sunken);
    QCOMPARE(w->stbMainPanel1->frameStyle(), QFrame::Panel | QFrame::Sunken);
    QCOMPARE(w->stbMainPanel0->text(), QString("Vantrel Map Editor by Wexal - " VTME_SITE_NAME));
    QCOMPARE(w->stbMainPanel1->text(), QString("0;0"));
}

void TestMainWindow::minimumSize()
{
    // The outer minimum is 640 x 480; offscreen windows have no frame.
    const QSize frame = w->frameGeometry().size() - w->size();
    QCOMPARE(w->minimumSize() + frame, QSize(640, 480));
    w->resize(300, 200);
    vtme::test::waitUntil([&] { return w->size() == QSize(640, 480) - frame; });
    QCOMPARE(w->size(), QSize(640, 480) - frame);
}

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
    auto *button = w->findChild<QToolButton *>(name);
    QToolTip::hideText();
    QVERIFY(vtme::test::waitUntil([] { return !QToolTip::isVisible(); }));
    const QPoint at(button->width() / 2, button->height() / 2);
    QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &event);
    if (hint.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(vtme::test::waitUntil([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), hint);
    }
    QToolTip::hideText();
}

void TestMainWindow::closesWithoutQuestion()
{
    vtme::test::ErrorBoxCatcher catcher; // a question would be a box or a dialog
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(catcher.unexpected, 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
