#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Records and closes every message box that opens while it lives.
class BoxCatcher
{
public:
    BoxCatcher()
    {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        mTimer.start();
    }
    QStringList texts;

private:
    QTimer mTimer;
};
