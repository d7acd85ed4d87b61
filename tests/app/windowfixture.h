#pragma once

// Helpers for tests that build the real window: the settings file it reads
// beside the test's own executable, and a catcher for the error box.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "mainfrm.h"

namespace vtme::test {

inline QString iniPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vtme.ini");
}

// Replaces whatever stands at the settings path (file or folder) by content.
inline bool writeIni(const QByteArray &content)
{
    QDir(iniPath()).removeRecursively();
    QFile::remove(iniPath());
    QFile file(iniPath());
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline void removeIni()
{
    QDir(iniPath()).removeRecursively();
    QFile::remove(iniPath());
}

// The designed look: black lines, grid on, site band shown.
inline const QByteArray DefaultIni = "gridcolor=0\r\ngrid=true\r\n";

// Arm before the action that may open the error box: records and closes every
// box that opens while the action runs, and whether a main window was visible.
class ErrorBoxCatcher : public QObject
{
public:
    ErrorBoxCatcher() { arm(); }

    QStringList texts;
    bool windowVisibleAtBox = false;

private:
    void arm()
    {
        QTimer::singleShot(0, this, [this] { poll(); });
    }
    void poll()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<TfrmMain *>(top) != nullptr && top->isVisible()) {
                    windowVisibleAtBox = true;
                }
            }
            box->accept();
        }
    }
};

} // namespace vtme::test
