// Loaded into the editor's own executable (LD_PRELOAD) by bench_e2e, so that
// what is measured is the program as it ships, its main() included. Once the
// window is on the screen and its file dialogs exist, it reports where the
// window, the visible surface and the buttons are, and how its open dialog is
// made (see probereport.h); it does nothing else and nothing after.
#include "probereport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

namespace {

QWidget *editorWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("frmMain")) {
            return window;
        }
    }
    return nullptr;
}

void reportWhenReady()
{
    QWidget *window = editorWindow();
    const bool ready = window != nullptr && window->windowHandle() != nullptr &&
                       window->windowHandle()->isExposed() &&
                       window->findChild<QFileDialog *>(QStringLiteral("cdlOpen")) != nullptr &&
                       window->findChild<QFileDialog *>(QStringLiteral("cdlSave")) != nullptr;
    if (!ready) {
        QTimer::singleShot(10, reportWhenReady);
        return;
    }
    reportWindow(*window);
    for (const char *name :
         {"imgWork", "tbbNew", "tbbOpen", "tbbRefresh", "tbbGrid", "stbMainPanel1"}) {
        const auto *widget = window->findChild<QWidget *>(QLatin1String(name));
        if (widget == nullptr) {
            qFatal("the editor has no %s", name);
        }
        reportVisible(name, *widget);
    }
    reportDialog(*window->findChild<QFileDialog *>(QStringLiteral("cdlOpen")));
    reportReady();
}

// Runs as the application object is made, before main() goes on: the first
// look waits for the event loop.
void start()
{
    QMetaObject::invokeMethod(qApp, reportWhenReady, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
