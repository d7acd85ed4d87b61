// The editor as main() starts it (keep the two alike), on the X server that
// bench_e2e runs. Once the first frame is on the screen and the file dialogs
// exist, it reports where its window, surface and buttons are, and then lives
// until bench_e2e ends it.
#include "../app/firstpaint.h"
#include "coolband.h"
#include "mainfrm.h"
#include "mapimage.h"
#include "probereport.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

namespace {

void reportWhenSettled(const vtme::TfrmMain &window)
{
    if (window.cdlOpen == nullptr || window.cdlSave == nullptr) {
        QTimer::singleShot(0, [&window] { reportWhenSettled(window); });
        return;
    }
    reportWindow(window);
    reportVisible("surface", *window.imgWork);
    reportVisible("new", *window.tbbNew);
    reportVisible("open", *window.tbbOpen);
    reportVisible("refresh", *window.tbbRefresh);
    reportVisible("grid", *window.tbbGrid);
    reportReady();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.wexal.VantrelMapEditor"));
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    vtme::TfrmMain frmMain;
    frmMain.show();
    new ExitAfterFirstFrame(&frmMain, [&frmMain] { reportWhenSettled(frmMain); });
    return QApplication::exec();
}
