// The last pixels of the window's look at scale 1, and what it tells screen
// readers: both status panels carry the whole lowered bevel, the tile bars'
// 2-pixel line runs along the tool bars alone (not over the grippers), no
// button keeps a hover look after a modal window closes, and every button,
// the map and the status panels have something to say through QAccessible.
#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "tilenameoracle.h"
#include "windowharness.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using vtme::TfrmMain;

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statusPanelBevels_data();
    void statusPanelBevels();
    void statusTextAsTheStyleDrawsIt();
    void tileBarLine_data();
    void tileBarLine();
    void noHoverAfterModal_data();
    void noHoverAfterModal();
    void hoverAfterModal_data();
    void hoverAfterModal();
    void accessibleButtons();
    void accessibleMapAndPanels();

private:
    std::optional<vtme::test::EditorWindow> mEditor;
    TfrmMain *mW = nullptr;
};

void TestLook::initTestCase()
{
    mEditor.emplace(vtme::test::DefaultIni);
    QVERIFY(mEditor->ok);
    mW = mEditor->get();
}

void TestLook::cleanupTestCase()
{
    mW = nullptr;
    mEditor.reset();
    vtme::test::RemoveIni();
}

void TestLook::statusPanelBevels_data()
{
    QTest::addColumn<int>("panel");
    QTest::newRow("panel 0, credit line") << 0;
    QTest::newRow("panel 1, status text") << 1;
}

// A lowered bevel: shadow along the top and left edges, highlight along the
// bottom and right, all round the panel.
void TestLook::statusPanelBevels()
{
    QFETCH(int, panel);
    QLabel *label = panel == 0 ? mW->stbMainPanel0 : mW->stbMainPanel1;
    const QImage shown = label->grab().toImage();
    const QRgb dark = label->palette().color(QPalette::Dark).rgb();
    const QRgb light = label->palette().color(QPalette::Light).rgb();
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    for (int x = 0; x < right; ++x) {
        QCOMPARE(shown.pixel(x, 0), dark);
        QCOMPARE(shown.pixel(x + 1, bottom), light);
    }
    for (int y = 0; y < bottom; ++y) {
        QCOMPARE(shown.pixel(0, y), dark);
        QCOMPARE(shown.pixel(right, y + 1), light);
    }
}

// The panel keeps each text's layout; what it shows is still exactly what the
// style draws for that text: the bevel, then the text in the contents.
void TestLook::statusTextAsTheStyleDrawsIt()
{
    QLabel *const panel = mW->stbMainPanel1;
    panel->setText(QString());
    const QImage bevel = panel->grab().toImage();
    const auto styleDrawn = [&](const QString &text) {
        QImage image = bevel;
        QPainter painter(&image);
        painter.setFont(panel->font());
        panel->style()->drawItemText(&painter, panel->contentsRect(),
                                     static_cast<int>(panel->alignment()), panel->palette(), true,
                                     text, panel->foregroundRole());
        return image;
    };
    // Each text twice, the second time from the kept layout; negative and
    // two-digit numbers, the first text, the credit panel's font after a change.
    const QStringList texts{" x, y = 1,2", " x, y = -1,18", " x, y = 25,-32", "0;0",
                            " x, y = 1,2", " x, y = -1,18", " x, y = 25,-32", "0;0"};
    for (const QString &text : texts) {
        panel->setText(text);
        QCOMPARE(panel->grab().toImage(), styleDrawn(text));
    }
    const QFont before = panel->font();
    QFont larger = before;
    larger.setPixelSize(before.pixelSize() + 3);
    panel->setFont(larger);
    QCOMPARE(panel->grab().toImage(), styleDrawn(texts.last()));
    panel->setFont(before);
    QCOMPARE(panel->grab().toImage(), styleDrawn(texts.last()));
    panel->setText(QStringLiteral("0;0"));
}

void TestLook::tileBarLine_data()
{
    QTest::addColumn<QString>("bar");
    QTest::newRow("tbrTiles1") << "tbrTiles1";
    QTest::newRow("tbrTiles2") << "tbrTiles2";
}

// The tool bar as designed spans x 9 to 787 of its 792-pixel band, behind the
// gripper: the etched line (shadow over highlight) covers exactly that.
void TestLook::tileBarLine()
{
    QFETCH(QString, bar);
    auto *band = mW->findChild<QToolBar *>(bar);
    QVERIFY(band);
    QCOMPARE(band->width(), 792);
    const QImage shown = band->grab().toImage();
    const QRgb dark = band->palette().color(QPalette::Dark).rgb();
    const QRgb light = band->palette().color(QPalette::Light).rgb();
    for (int x = 0; x < shown.width(); ++x) {
        const bool onBar = x >= 9 && x <= 787;
        QVERIFY2((shown.pixel(x, 0) == dark) == onBar, qPrintable(QString::number(x)));
        QVERIFY2((shown.pixel(x, 1) == light) == onBar, qPrintable(QString::number(x)));
    }
}

void TestLook::noHoverAfterModal_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("tile button") << "tbbN5";
    QTest::newRow("command button") << "tbbRefresh";
}

// The pointer goes onto a button while the error box is up, clicks it (the box
// blocks the click), the box closes with Return and the pointer moves away:
// the button looks as it did before, with no raised hover frame.
// The pointer as the desktop has it (the offscreen cursor does not follow
// QTest's moves by itself): Qt asks it where the pointer is when a modal
// window closes.
static void PointTo(QWidget *window, QPoint pos)
{
    QCursor::setPos(window->mapToGlobal(pos));
    QTest::mouseMove(window, pos);
}

// Runs the event loop until `turns` rounds of queued calls have run, each
// queued by the one before: what the window queued before the first, and in
// answer to it, has run by then.
static void RunQueuedTurns(int turns)
{
    QEventLoop loop;
    std::function<void(int)> next = [&](int left) {
        if (left == 0) {
            loop.quit();
            return;
        }
        QMetaObject::invokeMethod(
            &loop, [&next, left] { next(left - 1); }, Qt::QueuedConnection);
    };
    next(turns);
    loop.exec();
}

void TestLook::noHoverAfterModal()
{
    QFETCH(QString, button);
    auto *target = mW->findChild<QToolButton *>(button);
    QVERIFY(target);
    const QPoint away = mW->scbMain->mapTo(mW, mW->scbMain->rect().center());
    PointTo(mW, away);
    const QImage before = target->grab().toImage();

    vtme::test::ErrorBoxCatcher catcher;
    catcher.onBox = [&](QMessageBox *box) {
        const QPoint over = target->mapTo(mW, target->rect().center());
        PointTo(mW, over);
        QTest::mouseClick(mW, Qt::LeftButton, {}, over);
        QTest::keyClick(box, Qt::Key_Return);
    };
    mW->showError("Stop");
    QCOMPARE(catcher.texts, QStringList{"Stop."});
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    PointTo(mW, away + QPoint(5, 5));
    QApplication::processEvents();
    QVERIFY(!target->underMouse());
    QCOMPARE(target->grab().toImage(), before);
}

void TestLook::hoverAfterModal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stays");
    for (const char *button : {"tbbN5", "tbbRefresh"}) {
        QTest::addRow("%s, pointer stays", button) << button << true;
        QTest::addRow("%s, pointer onto tbbSave", button) << button << false;
    }
}

// The same modal window, then: the pointer stays on the button, whose hover
// mark is real and stays; or it moves onto another tool button, which takes
// hover moves but no mouse moves, and the mark goes.
void TestLook::hoverAfterModal()
{
    QFETCH(QString, button);
    QFETCH(bool, stays);
    auto *target = mW->findChild<QToolButton *>(button);
    QVERIFY(target);
    const QPoint away = mW->scbMain->mapTo(mW, mW->scbMain->rect().center());
    PointTo(mW, away);
    QApplication::processEvents();
    const QImage before = target->grab().toImage();

    vtme::test::ErrorBoxCatcher catcher;
    catcher.onBox = [&](QMessageBox *box) {
        PointTo(mW, target->mapTo(mW, target->rect().center()));
        QTest::keyClick(box, Qt::Key_Return);
    };
    mW->showError("Stop");
    QCOMPARE(catcher.texts, QStringList{"Stop."});
    // Qt's late enter and the watch's answer each take a turn of the event
    // loop: the verdict is due once a few turns have run, not at a clock.
    if (stays) {
        RunQueuedTurns(4);
        QVERIFY(target->underMouse());
        return;
    }
    PointTo(mW, mW->tbbSave->mapTo(mW, mW->tbbSave->rect().center()));
    RunQueuedTurns(4);
    QVERIFY(!target->underMouse());
    QCOMPARE(target->grab().toImage(), before);
}

void TestLook::accessibleButtons()
{
    const auto buttons = mW->tileButtons();
    for (int i = 0; i < 19; ++i) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(buttons[i]);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QString(vtme::test::TileNameOracle[i]));
        QVERIFY(buttons[i]->toolTip().isEmpty()); // still no hint
    }
    // The command buttons and the site button say their hint.
    for (QToolButton *button :
         {mW->tbbNew, mW->tbbOpen, mW->tbbSave, mW->tbbRefresh, mW->tbbGrid, mW->tbbWexal}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face);
        QVERIFY(!button->toolTip().isEmpty());
        QCOMPARE(face->text(QAccessible::Name), button->toolTip());
    }
}

void TestLook::accessibleMapAndPanels()
{
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(mW->imgWork);
    QVERIFY(map);
    QCOMPARE(map->text(QAccessible::Name), QString("Map"));
    QVERIFY(map->text(QAccessible::Description).contains("26 columns by 19 rows"));
    // The panels say what they show, also after it changes.
    QAccessibleInterface *credit = QAccessible::queryAccessibleInterface(mW->stbMainPanel0);
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(mW->stbMainPanel1);
    QVERIFY(credit && status);
    QCOMPARE(credit->text(QAccessible::Name), mW->stbMainPanel0->text());
    QCOMPARE(status->text(QAccessible::Name), mW->stbMainPanel1->text());
    const QPoint cell = mW->imgWork->mapTo(mW, QPoint(40, 70));
    QTest::mouseMove(mW, cell);
    // The move reaches the surface once the platform's event is delivered.
    QVERIFY(vtme::test::WaitUntil([&] { return mW->stbMainPanel1->text() == " x, y = 1,2"; }));
    QCOMPARE(status->text(QAccessible::Name), QString(" x, y = 1,2"));
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
