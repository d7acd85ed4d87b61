// The editor's start-up as main() runs it (keep the two alike), ending at the window's first frame.
// With the argument "settled" it ends instead once the work deferred past the
// first paint (the file dialogs) is done as well.
#include "coolband.h"
#include "firstpaint.h"
#include "mainfrm.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace {

void exitWhenSettled(const vtme::TfrmMain &window)
{
    if (window.cdlOpen != nullptr && window.cdlSave != nullptr) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QTimer::singleShot(0, [&window] { exitWhenSettled(window); });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    const bool settled = argc > 1 && std::strcmp(argv[1], "settled") == 0;
    vtme::TfrmMain frmMain;
    frmMain.show();
    std::function<void()> then;
    if (settled) {
        then = [&frmMain] { exitWhenSettled(frmMain); };
    }
    new ExitAfterFirstFrame(&frmMain, then);
    return QApplication::exec();
}
