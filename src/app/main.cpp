#include "app/coolband.h"
#include "app/mainfrm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // Qt's own options (-platform ...) stay the toolkit's
    // Every pointer move the window system reports reaches the map, so a fast
    // stroke paints each cell a reported position lies in: Qt's X11 plugin
    // would otherwise merge queued moves into one. The plugin switches this
    // merging on while the application object is made and reads the flag
    // again for each event, so it is cleared here, after the object exists.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    // Lets Wayland desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.wexal.VantrelMapEditor"));
    // The desktop's style with the bands' look (see CoolBandStyle).
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    vtme::TfrmMain frmMain; // builds the controls and runs the start-up sequence
    frmMain.show();
    return QApplication::exec();
}
