#include "panelstatusbar.h"

#include <QLabel>
#include <QSizeGrip>

#include <algorithm>

namespace vtme {

namespace {

// Panels start below a 2-pixel border, as on a classic desktop status bar.
constexpr int TopBorder = 2;

} // namespace

PanelStatusBar::PanelStatusBar(QWidget *parent) : QStatusBar(parent) {}

void PanelStatusBar::setPanels(QLabel *first, QLabel *second, int firstWidth)
{
    mFirst = first;
    mSecond = second;
    mFirstWidth = firstWidth;
    mFirst->setParent(this);
    mSecond->setParent(this);
    // The grip stays usable on top of the second panel's right end.
    if (auto *grip = findChild<QSizeGrip *>()) {
        grip->raise();
    }
    placePanels();
}

void PanelStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

void PanelStatusBar::placePanels()
{
    if (mFirst == nullptr) {
        return;
    }
    const int panelHeight = std::max(0, height() - TopBorder);
    // Fixed sizes, not just geometries: a label whose size may vary asks its
    // parent to lay out again at every new text, which would repaint the whole
    // bar (the credit panel included) and lay out the window at every pointer
    // move that sets the status text.
    mFirst->setFixedSize(mFirstWidth, panelHeight);
    mFirst->move(0, TopBorder);
    mSecond->setFixedSize(std::max(0, width() - mFirstWidth), panelHeight);
    mSecond->move(mFirstWidth, TopBorder);
}

} // namespace vtme
