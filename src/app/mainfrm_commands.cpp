// The tool bar commands: New, Open, Save, Refresh, Grid and the site button, and
// the two file dialogs they use.
#include "app/mainfrm.h"

#include "app/editoraccessible.h"
#include "map/mapfile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>
#include <QUrl>

namespace vtme {

namespace {

const QStringList &MapNameFilters()
{
    static const QStringList Filters{QStringLiteral("Vantrel Map (*.map)"),
                                     QStringLiteral("All Files (*)")};
    return Filters;
}

QFileDialog *MakeFileDialog(QWidget *parent, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    // Qt's own dialog looks and behaves the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setAcceptMode(mode);
    // Open also returns a typed name of a missing file; reading it reports the error.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(MapNameFilters());
    dialog->setDefaultSuffix(QStringLiteral("map"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

// The full filter entry the user chose. With hidden filter details Qt answers
// with the text the filter box shows ("All Files"), which selectNameFilter
// does not find again, so the entry is looked up among the dialog's own.
QString ChosenNameFilter(const QFileDialog &dialog)
{
    const QString shown = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (const QString &filter : filters) {
        if (filter == shown || filter.section(QStringLiteral(" ("), 0, 0) == shown) {
            return filter;
        }
    }
    return filters.value(0);
}

} // namespace

QFileDialog *TfrmMain::fileDialog(bool open)
{
    // Each made at its first use and kept for the run: a file dialog costs as
    // much as the rest of the window's start-up, and most runs open few.
    QFileDialog *&dialog = open ? cdlOpen : cdlSave;
    if (dialog == nullptr) {
        QFileDialog *made =
            MakeFileDialog(this, open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        made->setObjectName(open ? QStringLiteral("cdlOpen") : QStringLiteral("cdlSave"));
        DialogMemory &memory = open ? mOpenMemory : mSaveMemory;
        memory.fileName.clear();
        memory.nameFilter = MapNameFilters().first();
        memory.startFolder = made->directory().absolutePath();
        dialog = made;
    }
    return dialog;
}

std::optional<std::string> TfrmMain::runFileDialog(QFileDialog *dialog, DialogMemory &memory)
{
    // The dialog object outlives each use and keeps whatever a cancelled use left
    // in it, so every use starts again from what was last confirmed.
    dialog->selectNameFilter(memory.nameFilter);
    if (memory.fileName.isEmpty()) {
        // selectFile ignores an empty name: clear what a cancelled use typed or
        // picked in the lists by hand.
        dialog->setDirectory(memory.startFolder);
        const auto views = dialog->findChildren<QAbstractItemView *>();
        for (QAbstractItemView *view : views) {
            view->clearSelection();
        }
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            edit->clear();
        }
    } else {
        dialog->selectFile(memory.fileName);
    }
    const int result = dialog->exec();
    // Return typed while the name box's completion list is up can close the
    // dialog and leave the list open, which would swallow the next click.
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        if (QCompleter *completer = edit->completer(); completer && completer->popup()) {
            completer->popup()->hide();
        }
    }
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    memory.fileName = chosen.first();
    memory.nameFilter = ChosenNameFilter(*dialog);
    return QFile::encodeName(memory.fileName).toStdString();
}

void TfrmMain::tbbNewClick()
{
    guarded([this] {
        const auto before = CellsBefore(map);
        map.FillMap(1);
        AnnounceCells(imgWork, before);
        redrawMap();
    });
}

void TfrmMain::tbbOpenClick()
{
    guarded([this] {
        if (const auto path = runFileDialog(fileDialog(true), mOpenMemory)) {
            // A failing read ends the command here: the cells read so far stay and
            // the surface keeps the earlier picture; screen readers read the cells.
            const auto before = CellsBefore(map);
            try {
                ReadMapFile(*path, map);
            } catch (...) {
                AnnounceCells(imgWork, before);
                throw;
            }
            AnnounceCells(imgWork, before);
        }
        redrawMap();
    });
}

void TfrmMain::tbbSaveClick()
{
    guarded([this] {
        if (const auto path = runFileDialog(fileDialog(false), mSaveMemory)) {
            WriteMapFile(*path, map);
        }
    });
}

void TfrmMain::tbbRefreshClick()
{
    guarded([this] { redrawMap(); });
}

void TfrmMain::tbbGridClick()
{
    // The click has already toggled tbbGrid; the redraw reads its new state.
    guarded([this] { redrawMap(); });
}

void TfrmMain::tbbWexalClick()
{
    guarded([] {
        // Nothing to report when no handler opens the address.
        static_cast<void>(QDesktopServices::openUrl(QUrl(QStringLiteral(VTME_SITE_URL))));
    });
}

} // namespace vtme
