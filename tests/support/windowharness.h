#pragma once

// The harness of every test that builds the real window. Link
// vtme_windowharness; give the test OWN_DIR in CMake, since the window reads
// vtme.ini beside the test executable.
//
// Settings: iniPath(); writeIni(bytes) replaces whatever stands there (file,
//   link, FIFO or folder); removeIni(). DefaultIni: black lines, grid on.
//   GridOnIni and GridOffIni: magenta lines, LineColor on the surface.
// Files (filekit.h, included here): readFile/writeFile with QString paths and
//   QByteArray bytes; ReadAll/WriteAll with std::string; ScratchDir.
// Modal windows: arm before the action that may open one. Nothing polls: the
//   harness sees each dialog's show event and answers it from the dialog's own
//   event loop.
//   ErrorBoxCatcher records every message box (`texts`; `boxes` with title,
//     icon, buttons, text format, modality; `windowVisibleAtBox`), runs `onBox`
//     if set, and accepts it. Any other dialog is rejected and counted in
//     `unexpected`.
//   A message box or file dialog no catcher of the test watches is answered
//   too, with a warning naming it, so that it never hangs a test: the
//   EditorWindow holds such a last resort, and `unasked` counts what it took.
//   ModalDriver(steps) is the catcher, and gives each file dialog the next
//     DialogStep {typeName, filterIndex, accept, beforeAnswer}: pick the
//     filter, type the name, run beforeAnswer, accept or cancel. `visits` holds
//     what each dialog offered, `boxTexts` the boxes; clean() is false when a
//     dialog came after the steps ran out or stayed open after its answer.
// The window: EditorWindow(ini = GridOnIni) writes the settings, builds and
//   shows TfrmMain and waits until it is exposed (`ok`: settings written,
//   window exposed, no box no one armed for); EditorWindow(AsTheyStand) keeps
//   the settings the test left (none, a FIFO, ...). Show::Later builds the
//   window without showing it; show() then shows it and waits for the expose.
//   `->`, `*`, get(), handle() (its QWindow), destroy(). click(button) on a
//   tool button;
//   paintCell(c, r) scrolls the cell into view and clicks it. Mouse at surface
//   pixels through the window, Qt's grab included: press, release, click,
//   move, at(pixel). A test built with QPA_MOUSE (QTEST_QPA_MOUSE_HANDLING)
//   sends widget clicks through the platform too. scrollToEnd(),
//   visible(pixel), status(), surface(), picture(), pictureOf(map). Buttons
//   still held are released when it ends.
// Waiting: waitForPaint(widget) repaints the widget and returns after its paint
//   event: nothing asked for before is still pending. waitUntil(done) runs the
//   event loop and checks done() each time the loop has run out of events,
//   for what comes later than the call that asked for it (a resize through the
//   platform, a tool tip hiding, work queued after a paint). waitForExposed(w)
//   waits for a shown window's expose the same way. All return false after
//   5 s.
// Oracles: mapBytes(map) (the file a map gives), pictureOf(w, map, gridOn),
//   cellPixel(c, r, dx, dy), squareIs(surface, c, r, tile, Lines::On/Off).

#include <QtTest>

#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "filekit.h"
#include "scratchdir.h"
#include "testmaps.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include <unistd.h>

namespace vtme::test {

// ---- Settings ----

inline QString IniPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vtme.ini");
}

// Whatever stands at the settings path goes: file, link, FIFO, socket or folder.
inline void RemoveIni()
{
    const QByteArray path = QFile::encodeName(IniPath());
    if (::unlink(path.constData()) != 0) {
        QDir(IniPath()).removeRecursively();
    }
}

inline bool WriteIni(const QByteArray &content)
{
    RemoveIni();
    return WriteFile(IniPath(), content);
}

// The designed look: black lines, grid on, site band shown.
inline const QByteArray DefaultIni = "gridcolor=0\r\ngrid=true\r\n";
// Grid lines in magenta (0x00BBGGRR), a color the tile art does not use, so a
// line pixel can be told from a tile pixel.
inline const QByteArray GridOnIni = "gridcolor=$FF00FF\r\ngrid=true\r\n";
inline const QByteArray GridOffIni = "gridcolor=$FF00FF\r\ngrid=false\r\n";
// The grid color of GridOnIni as the surface holds it.
constexpr QRgb LineColor = 0xFFFF00FF;

// ---- Modal windows ----

// What a message box showed.
struct BoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    bool applicationModal = false;
};

// Watches the application for dialogs being shown. A dialog is answered by a
// call queued at its show event: exec() has not started its event loop yet when
// the show event arrives, and an answer given then would leave it waiting.
class ErrorBoxCatcher : public QObject
{
public:
    // A last resort answers only what no other catcher watches, and warns about
    // each: it is there so that a stray box fails a test, not hangs it.
    enum Role { Catcher, LastResort };
    explicit ErrorBoxCatcher(Role role = Catcher)
        : mBaseLoopLevel(QThread::currentThread()->loopLevel()), mLastResort(role == LastResort)
    {
        qApp->installEventFilter(this);
    }
    ~ErrorBoxCatcher() override { qApp->removeEventFilter(this); }
    ErrorBoxCatcher(const ErrorBoxCatcher &) = delete;
    ErrorBoxCatcher &operator=(const ErrorBoxCatcher &) = delete;

    QStringList texts;
    QList<BoxSeen> boxes;
    bool windowVisibleAtBox = false; // a main window was visible when a box opened
    int unexpected = 0;              // dialogs no one asked for, rejected
    int unasked = 0;                 // as a last resort: boxes and dialogs it took
    // Runs when a box shows, before it is closed: to look at the window then.
    std::function<void(QMessageBox *)> onBox;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            watched->setProperty(ArmedFor, QVariant()); // a dialog shown again starts anew
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog != nullptr && dialog->isWindow()) {
                // Every catcher sees the show event before any answer runs: a
                // last resort then knows that a catcher of the test has it.
                if (!mLastResort) {
                    dialog->setProperty(ArmedFor, true);
                }
                answerLater(dialog);
            }
        }
        return false;
    }

    // For the driver: handles a dialog that is not a message box.
    virtual void answer(QDialog *dialog)
    {
        ++unexpected;
        dialog->reject();
    }

private:
    void answerLater(QDialog *dialog)
    {
        QPointer<QDialog> guard(dialog);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                if (guard.isNull() || !guard->isVisible()) {
                    return;
                }
                // Delivered by a nested loop run while the dialog was still being
                // shown: wait for the loop of its exec().
                if (guard->isModal() && QThread::currentThread()->loopLevel() <= mBaseLoopLevel) {
                    answerLater(guard);
                    return;
                }
                // The editor's own dialogs only, and only those no other catcher
                // has: a test may show a dialog of its own and keep it up.
                if (mLastResort && (guard->property(ArmedFor).toBool() ||
                                    (qobject_cast<QMessageBox *>(guard.data()) == nullptr &&
                                     qobject_cast<QFileDialog *>(guard.data()) == nullptr))) {
                    return;
                }
                if (mLastResort) {
                    const auto *box = qobject_cast<QMessageBox *>(guard.data());
                    qWarning("a %s no test armed for: %s", guard->metaObject()->className(),
                             qPrintable(box != nullptr ? box->text() : guard->windowTitle()));
                    ++unasked;
                }
                if (auto *box = qobject_cast<QMessageBox *>(guard.data())) {
                    record(box);
                    if (onBox) {
                        onBox(box);
                    }
                    box->accept();
                } else {
                    answer(guard);
                }
            },
            Qt::QueuedConnection);
    }

    void record(QMessageBox *box)
    {
        texts << box->text();
        boxes << BoxSeen{box->windowTitle(), box->text(),
                         box->icon(),        box->standardButtons(),
                         box->textFormat(),  box->windowModality() == Qt::ApplicationModal};
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(top) != nullptr && top->isVisible()) {
                windowVisibleAtBox = true;
            }
        }
    }

    static constexpr const char *ArmedFor = "vtmeTestArmedFor";
    int mBaseLoopLevel;
    bool mLastResort;
};

// What a file dialog offered when it opened.
struct DialogVisit
{
    QString dialog;      // the dialog's object name, "cdlOpen" or "cdlSave"
    QString offeredName; // text of the name box
    QString offeredFolder;
    QString offeredFilter;   // full filter entry, "Vantrel Map (*.map)"
    QStringList filterTexts; // the entries as the filter box shows them
    bool modal = false;
    QWidget *parent = nullptr;
};

// What to do with the next file dialog.
struct DialogStep
{
    QString typeName;     // typed into the name box, unless empty
    int filterIndex = -1; // entry chosen in the filter box, unless -1
    bool accept = true;
    // Runs after the typing, before the answer: what changes meanwhile.
    std::function<void()> beforeAnswer = {};
};

class ModalDriver : public ErrorBoxCatcher
{
public:
    explicit ModalDriver(QList<DialogStep> steps = {}) : mSteps(std::move(steps)) {}

    QList<DialogVisit> visits;
    QStringList &boxTexts = texts;
    int stuck = 0; // dialogs that stayed open after their answer, then rejected
    bool clean() const { return unexpected == 0 && stuck == 0; }

protected:
    void answer(QDialog *dialog) override
    {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (files == nullptr) {
            ErrorBoxCatcher::answer(dialog);
            return;
        }
        visits << visitOf(files);
        if (mSteps.isEmpty()) {
            ++unexpected;
            dialog->reject();
            return;
        }
        follow(files, mSteps.takeFirst());
        if (dialog->isVisible()) {
            ++stuck; // never hang the test on it
            dialog->reject();
        }
    }

private:
    static DialogVisit visitOf(QFileDialog *dialog)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        DialogVisit visit;
        visit.dialog = dialog->objectName();
        visit.offeredName = edit != nullptr ? edit->text() : QStringLiteral("<no name box>");
        visit.offeredFolder = dialog->directory().absolutePath();
        visit.offeredFilter = types != nullptr && types->currentIndex() >= 0
                                  ? dialog->nameFilters().value(types->currentIndex())
                                  : QString();
        if (types != nullptr) {
            for (int i = 0; i < types->count(); ++i) {
                visit.filterTexts << types->itemText(i);
            }
        }
        visit.modal = dialog->isModal();
        visit.parent = dialog->parentWidget();
        return visit;
    }

    static void follow(QFileDialog *dialog, const DialogStep &step)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (step.filterIndex >= 0 && types != nullptr) {
            // As the user picks it, with the keyboard in the filter box.
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < step.filterIndex; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
            }
        }
        if (!step.typeName.isEmpty() && edit != nullptr) {
            // Typing goes to the focused name box, as for a user: the dialog
            // follows the text only while the box has the focus (otherwise every
            // folder on the way stays selected and Open only enters it). The
            // offscreen platform does not activate a dialog by itself.
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, step.typeName);
        }
        if (step.beforeAnswer) {
            step.beforeAnswer();
        }
        if (step.accept) {
            static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
        } else {
            dialog->reject();
        }
    }

    QList<DialogStep> mSteps;
};

// ---- Paints ----

// Repaints widget and returns true after its paint event (false after 5 s
// without one): every update asked for before is then painted.
inline bool WaitForPaint(QWidget *widget)
{
    struct PaintWaiter : QObject
    {
        QEventLoop loop;
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
            return false;
        }
    } waiter;
    widget->installEventFilter(&waiter);
    widget->update();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &waiter.loop, &QEventLoop::quit);
    deadline.start(5000);
    waiter.loop.exec();
    widget->removeEventFilter(&waiter);
    return waiter.painted;
}

// Runs the event loop until done() holds, checking it whenever the loop has
// handled everything pending; false when it still fails after 5 s.
inline bool WaitUntil(const std::function<bool()> &done)
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (done()) {
                             loop.quit();
                         }
                     });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Waits until the shown window is exposed: false if it is not after 5 s.
inline bool WaitForExposed(QWidget *window)
{
    return WaitUntil([window] {
        return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
    });
}

// ---- Oracles ----

// The file a map should give (MapText), as QByteArray.
inline QByteArray MapBytes(const MapGrid &map)
{
    return QByteArray::fromStdString(MapText(map));
}

// The picture a full redraw of map gives in window w: every cell, then the
// grid lines when gridOn.
inline QImage PictureOf(const TfrmMain &w, const MapGrid &map, bool gridOn)
{
    MapSurface surface(w.imlTiles);
    surface.drawAllCells(map);
    if (gridOn) {
        surface.drawGridLines(w.GridColor, w.palette());
    }
    return surface.image().copy();
}

// First pixel of cell (c, r)'s square.
inline QPoint CellPixel(int c, int r, int dx = 0, int dy = 0)
{
    return {CellToPixel(c) + dx, CellToPixel(r) + dy};
}

// Cell (c, r)'s square exactly as a drawn tile, every pixel of it: with Lines::On
// its top row (rows 1 to 18) and left column (columns 1 to 25) in the line color
// of GridOnIni, as iwg leaves it; with Lines::Off all of it from the tile, as
// painting leaves it.
enum class Lines { Off, On };
inline bool SquareIs(const QImage &surface, int c, int r, const QImage &tile, Lines lines)
{
    for (int j = 0; j < TileSize; ++j) {
        for (int i = 0; i < TileSize; ++i) {
            const bool line = lines == Lines::On && ((j == 0 && r > 0) || (i == 0 && c > 0));
            const QRgb expected = line ? LineColor : (tile.pixel(i, j) | 0xFF000000);
            if (surface.pixel(CellToPixel(c) + i, CellToPixel(r) + j) != expected) {
                return false;
            }
        }
    }
    return true;
}

// ---- The window ----

// For EditorWindow: keep the settings the test left at iniPath().
struct SettingsAsTheyStand
{
};
inline constexpr SettingsAsTheyStand AsTheyStand;
enum class Show { Now, Later };

class EditorWindow
{
public:
    explicit EditorWindow(const QByteArray &ini = GridOnIni, Show when = Show::Now)
    {
        iniWritten = WriteIni(ini);
        build(when);
    }
    explicit EditorWindow(SettingsAsTheyStand, Show when = Show::Now)
    {
        iniWritten = true;
        build(when);
    }
    // Shows the window built with Show::Later and waits for its expose.
    void show()
    {
        mW->show();
        mW->activateWindow();
        exposed = WaitForExposed(mW.get());
        ok = iniWritten && exposed && mLastResort.unasked == 0;
    }
    // Boxes and dialogs no test armed for, answered so as not to hang.
    int unasked() const { return mLastResort.unasked; }
    ~EditorWindow() { releaseAll(); }
    EditorWindow(const EditorWindow &) = delete;
    EditorWindow &operator=(const EditorWindow &) = delete;

    TfrmMain *operator->() const { return mW.get(); }
    TfrmMain &operator*() const { return *mW; }
    TfrmMain *get() const { return mW.get(); }
    QWindow *handle() const { return mW->windowHandle(); }
    // Destroys the window now (as closing the editor does), held buttons kept.
    void destroy() { mW.reset(); }

    // ---- Toolbar and cells ----
    void click(QToolButton *button) const { QTest::mouseClick(button, Qt::LeftButton); }
    // A left click on cell (c, r) of the surface, scrolled into view first: only
    // the visible part of the surface takes presses.
    void paintCell(int c, int r) const
    {
        const QPoint pixel(c * TileSize + TileSize / 2, r * TileSize + TileSize / 2);
        const QPoint inContent = mW->imgWork->mapTo(mW->scbMain->widget(), pixel);
        mW->scbMain->ensureVisible(inContent.x(), inContent.y(), TileSize, TileSize);
        QTest::mouseClick(mW->imgWork, Qt::LeftButton, {}, pixel);
    }

    // ---- The mouse at surface pixels, through the window ----
    // Window position of a surface pixel (also beyond the surface's edges).
    QPoint at(QPoint pixel) const { return mW->imgWork->mapTo(mW.get(), pixel); }
    void press(Qt::MouseButton button, QPoint pixel, Qt::KeyboardModifiers keys = {}) const
    {
        QTest::mousePress(handle(), button, keys, at(pixel));
    }
    void release(Qt::MouseButton button, QPoint pixel) const
    {
        QTest::mouseRelease(handle(), button, {}, at(pixel));
    }
    void click(Qt::MouseButton button, QPoint pixel) const
    {
        QTest::mouseClick(handle(), button, {}, at(pixel));
    }
    void move(QPoint pixel) const { QTest::mouseMove(handle(), at(pixel)); }

    // Scrolls so that the far right and bottom of the surface are in view.
    void scrollToEnd() const
    {
        mW->scbMain->horizontalScrollBar()->setValue(mW->scbMain->horizontalScrollBar()->maximum());
        mW->scbMain->verticalScrollBar()->setValue(mW->scbMain->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    bool visible(QPoint pixel) const { return mW->imgWork->visibleRegion().contains(pixel); }

    // ---- What shows ----
    QString status() const { return mW->stbMainPanel1->text(); }
    const QImage &surface() const { return mW->surface->image(); }
    QImage picture() const { return mW->surface->image().copy(); }
    QImage pictureOf(const MapGrid &map) const
    {
        return vtme::test::PictureOf(*mW, map, mW->tbbGrid->isChecked());
    }

    // Held buttons live in QtTest's global state: never let one leak out.
    void releaseAll() const
    {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                       Qt::BackButton, Qt::ForwardButton}) {
            if (QTestPrivate::qtestMouseButtons.testFlag(button)) {
                if (mW) {
                    QTest::mouseRelease(handle(), button, {}, at(QPoint(100, 100)));
                } else {
                    QTestPrivate::qtestMouseButtons.setFlag(button, false);
                }
            }
        }
    }

    bool iniWritten = false;
    bool exposed = false;
    bool ok = false;

private:
    void build(Show when)
    {
        mW = std::make_unique<TfrmMain>();
        ok = iniWritten && mLastResort.unasked == 0;
        if (when == Show::Now) {
            show();
        }
    }

    ErrorBoxCatcher mLastResort{ErrorBoxCatcher::LastResort};
    std::unique_ptr<TfrmMain> mW;
};

} // namespace vtme::test
