// The editor's start-up as main() runs it (keep the two alike), ending at the
// window's first frame. With the argument "settled" it ends instead once the
// event loop first runs dry after that frame, so work deferred past the first
// paint counts too.
#include "app/coolband.h"
#include "app/mainfrm.h"
#include "firstpaint.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.wexal.VantrelMapEditor"));
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    vtme::TfrmMain frmMain;
    frmMain.show();
    new ExitAfterFirstFrame(&frmMain, AfterFirstFrame(argc, argv));
    return QApplication::exec();
}
