#pragma once

// The real window for the toolbar command tests: its settings file beside the
// test executable, a driver for the modal file dialogs and error boxes the
// commands open, the map file bytes a map should give, and the picture a map
// should give.

#include <QtTest>

#include "mainfrm.h"
#include "mapimage.h"
#include "windowini.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace vtme::test {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file a map should give, built here cell by cell in row order.
inline QByteArray mapBytes(const MapGrid &map)
{
    QByteArray bytes;
    for (int r = 0; r < MapRows; ++r) {
        for (int c = 0; c < MapCols; ++c) {
            bytes += ' ' + QByteArray::number(map.GetCell(c, r)) + "  \r\n";
        }
    }
    return bytes;
}

// The picture a full redraw of map gives in window w: every cell, then the
// grid lines when gridOn.
inline QImage pictureOf(const TfrmMain &w, const MapGrid &map, bool gridOn)
{
    MapSurface surface(w.imlTiles);
    surface.DrawAllCells(map);
    if (gridOn) {
        surface.DrawGridLines(w.GridColor, w.palette());
    }
    return surface.image().copy();
}

// What a file dialog offered when it opened, and what to do with it.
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

struct DialogStep
{
    QString typeName;     // typed into the name box, unless empty
    int filterIndex = -1; // entry chosen in the filter box, unless -1
    bool accept = true;
};

// Handles, in order, the modal widgets that open while a command runs: each file
// dialog takes the next step; each message box is recorded and closed. Polls
// from the nested event loops, so it must exist before the click.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(QList<DialogStep> steps)
        : mSteps(std::move(steps)), mBaseLoopLevel(QThread::currentThread()->loopLevel())
    {
        mTimer.setInterval(5);
        connect(&mTimer, &QTimer::timeout, this, &ModalDriver::poll);
        mTimer.start();
    }

    QList<DialogVisit> visits;
    QStringList boxTexts;
    int unexpected = 0; // dialogs that opened after the steps ran out
    int stuck = 0;      // dialogs that stayed open after their answer
    bool clean() const { return unexpected == 0 && stuck == 0; }

private:
    void poll()
    {
        // Only from the modal widget's own event loop: a poll that runs while
        // the widget is still being shown would answer it before exec() waits.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || QThread::currentThread()->loopLevel() <= mBaseLoopLevel) {
            return;
        }
        if (modal == mLastHandled) {
            // Answered but still open: never hang the test on it.
            if (mSinceHandled.elapsed() > StuckMs) {
                ++stuck;
                if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                    dialog->reject();
                }
            }
            return;
        }
        mLastHandled = modal;
        mSinceHandled.start();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxTexts << box->text();
            box->accept();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            handle(dialog);
        } else if (auto *other = qobject_cast<QDialog *>(modal)) {
            ++unexpected;
            other->reject();
        }
    }

    void handle(QFileDialog *dialog)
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
        visits << visit;
        if (mSteps.isEmpty()) {
            ++unexpected;
            dialog->reject();
            return;
        }
        // The dialog object lives on: its next use counts as a new visit.
        connect(
            dialog, &QDialog::finished, this, [this] { mLastHandled = nullptr; },
            Qt::SingleShotConnection);
        const DialogStep step = mSteps.takeFirst();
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
        if (step.accept) {
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    }

    static constexpr qint64 StuckMs = 3000;
    QList<DialogStep> mSteps;
    int mBaseLoopLevel;
    QTimer mTimer;
    QPointer<QWidget> mLastHandled;
    QElapsedTimer mSinceHandled;
};

// Makes and shows the window after writing its settings.
class CommandWindow
{
public:
    explicit CommandWindow(const QByteArray &ini = GridOnIni)
    {
        iniWritten = writeIni(ini);
        w = std::make_unique<TfrmMain>();
        w->show();
        exposed = QTest::qWaitForWindowExposed(w.get());
    }

    TfrmMain *operator->() const { return w.get(); }
    TfrmMain &operator*() const { return *w; }

    QImage picture() const { return w->Surface->image().copy(); }
    QImage pictureOf(const MapGrid &map) const
    {
        return vtme::test::pictureOf(*w, map, w->tbbGrid->isChecked());
    }
    void click(QToolButton *button) const { QTest::mouseClick(button, Qt::LeftButton); }
    // A left click on cell (c, r) of the surface, scrolled into view first: only
    // the visible part of the surface takes presses.
    void paintCell(int c, int r) const
    {
        const QPoint pixel(c * TileSize + TileSize / 2, r * TileSize + TileSize / 2);
        const QPoint inContent = w->imgWork->mapTo(w->scbMain->widget(), pixel);
        w->scbMain->ensureVisible(inContent.x(), inContent.y(), TileSize, TileSize);
        QTest::mouseClick(w->imgWork, Qt::LeftButton, {}, pixel);
    }

    bool iniWritten = false;
    bool exposed = false;

private:
    std::unique_ptr<TfrmMain> w;
};

} // namespace vtme::test
