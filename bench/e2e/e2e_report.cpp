// Loaded into the editor's own executable (LD_PRELOAD) by bench_e2e, so that
// what is measured is the program as it ships, its main() included. Once the
// window is on the screen and its file dialogs exist, it reports where the
// window, the visible surface and the buttons are, and how its open dialog is
// made (see probereport.h). The editor makes its open dialog at the first
// Open: the dialog's line follows when it is first shown. It does nothing else.
#include "probereport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

QWidget *EditorWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("frmMain")) {
            return window;
        }
    }
    return nullptr;
}

void ReportWhenReady()
{
    QWidget *window = EditorWindow();
    const bool ready = window != nullptr && window->windowHandle() != nullptr &&
                       window->windowHandle()->isExposed();
    if (!ready) {
        QTimer::singleShot(10, ReportWhenReady);
        return;
    }
    ReportWindow(*window);
    for (const char *name :
         {"imgWork", "tbbNew", "tbbOpen", "tbbRefresh", "tbbGrid", "stbMainPanel1"}) {
        const auto *widget = window->findChild<QWidget *>(QLatin1String(name));
        if (widget == nullptr) {
            qFatal("the editor has no %s", name);
        }
        ReportVisible(name, *widget);
    }
    ReportContents("statusText", *window->findChild<QWidget *>(QLatin1String("stbMainPanel1")));
    ReportReady();
}

// Tells how the open dialog is made when it is first shown, once.
class DialogWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("cdlOpen")) {
            if (const auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                ReportDialog(*dialog);
                ReportReady();
                qApp->removeEventFilter(this);
            }
        }
        return false;
    }
};

// Runs as the application object is made, before main() goes on: the first
// look waits for the event loop.
void Start()
{
    auto *watch = new DialogWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
    QMetaObject::invokeMethod(qApp, ReportWhenReady, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
