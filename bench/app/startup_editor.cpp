// The editor's start-up as main() runs it, ending at the window's first paint.
#include "firstpaint.h"
#include "mainfrm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    vtme::TfrmMain frmMain;
    new QuitAtFirstPaint(&frmMain);
    frmMain.show();
    return QApplication::exec();
}
