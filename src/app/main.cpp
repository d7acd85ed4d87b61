#include "mainfrm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // Qt's own options (-platform ...) stay the toolkit's
    QApplication::setApplicationName(QStringLiteral("Vantrel Map Editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel Map Editor"));
    vtme::TfrmMain frmMain; // builds the controls and runs the start-up sequence
    frmMain.show();
    return QApplication::exec();
}
