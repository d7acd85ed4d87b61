#include "app/coolband.h"

#include "view/artpng.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QStyleOption>

#include <algorithm>

namespace vtme {

namespace {

constexpr int GripperWidth = 9;
constexpr int SeparatorWidth = 8;
constexpr int TopEdgeHeight = 2;
// A band holds its tool bar between the gripper and a 4-pixel border on the
// right (792 = 9 + 779 + 4 as designed).
constexpr int BandRightBorder = 4;

} // namespace

int CoolBandStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                               const QWidget *widget) const
{
    switch (metric) {
    case PM_ToolBarHandleExtent:
        return GripperWidth;
    case PM_ToolBarSeparatorExtent:
        return SeparatorWidth;
    case PM_ToolBarItemSpacing:
    case PM_ToolBarItemMargin:
    case PM_ToolBarFrameWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void CoolBandStyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const
{
    // Bands have no border and no edge lines of their own: the window's
    // button face shows through.
    if (element == CE_ToolBar) {
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QIcon CoolBandStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    const Qt::LayoutDirection direction =
        option != nullptr ? option->direction : QGuiApplication::layoutDirection();
    const std::pair<int, int> key{int(icon), int(direction)};
    if (const auto found = mIcons.find(key); found != mIcons.end()) {
        return found->second;
    }
    QIcon made = makeStandardIcon(icon, option, widget);
    mIcons.emplace(key, made);
    return made;
}

QIcon CoolBandStyle::makeStandardIcon(StandardPixmap icon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    QStringList names; // Qt's own arrows, in its three sizes
    if (icon == SP_ToolBarHorizontalExtensionButton) {
        const Qt::LayoutDirection direction =
            option != nullptr ? option->direction : QGuiApplication::layoutDirection();
        const QString rtl = direction == Qt::RightToLeft ? QStringLiteral("rtl-") : QString();
        for (const char *size : {"8", "16", "32"}) {
            names << QStringLiteral("toolbar-ext-h-%1%2.png").arg(rtl, QLatin1String(size));
        }
    } else if (icon == SP_ToolBarVerticalExtensionButton) {
        for (const char *size : {"5", "10", "20"}) {
            names << QStringLiteral("toolbar-ext-v-%1.png").arg(QLatin1String(size));
        }
    } else {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    QIcon arrows;
    for (const QString &name : names) {
        const QImage image =
            ReadArtPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + name);
        if (image.isNull()) {
            return QProxyStyle::standardIcon(icon, option, widget); // not where Qt 6.4 has it
        }
        arrows.addPixmap(QPixmap::fromImage(image));
    }
    return arrows;
}

CoolBand::CoolBand(const QString &name, QStyle *bandStyle, QWidget *parent) : QToolBar(parent)
{
    setObjectName(name);
    setStyle(bandStyle);
    setMovable(true);
    setFloatable(false);
    setAllowedAreas(Qt::TopToolBarArea);
    setOrientation(Qt::Horizontal);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    applyMargins();
}

QAction *CoolBand::addBandSeparator()
{
    QAction *separator = addSeparator();
    // The separator widget takes its width from its own style, not the bar's.
    if (QWidget *shown = widgetForAction(separator)) {
        shown->setStyle(style());
    }
    return separator;
}

void CoolBand::setDesignedWidth(int width)
{
    mDesignedWidth = width;
    updateGeometry();
}

void CoolBand::setTopEdge(bool on)
{
    mTopEdge = on;
    applyMargins();
    update();
}

QSize CoolBand::sizeHint() const
{
    QSize hint = QToolBar::sizeHint();
    if (mDesignedWidth > hint.width()) {
        hint.setWidth(mDesignedWidth);
    }
    return hint;
}

bool CoolBand::event(QEvent *event)
{
    const bool result = QToolBar::event(event);
    // The tool bar resets its layout's margins from the style on these.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) {
        applyMargins();
    }
    return result;
}

void CoolBand::paintEvent(QPaintEvent *event)
{
    QToolBar::paintEvent(event);
    if (!mTopEdge) {
        return;
    }
    // An etched line, a shadow row over a highlight row, along the tool bar
    // alone: from its left edge (after the gripper) to its right edge.
    const int left = isMovable() ? GripperWidth : 0;
    const int span = std::max(0, width() - left - BandRightBorder);
    QPainter painter(this);
    painter.fillRect(left, 0, span, 1, palette().color(QPalette::Dark));
    painter.fillRect(left, 1, span, 1, palette().color(QPalette::Light));
}

void CoolBand::applyMargins()
{
    if (layout() == nullptr) {
        return;
    }
    // The room below the line: Qt 6.4's tool bar layout offsets a horizontal
    // bar's buttons downwards by the left margin (and sideways by the top one),
    // while its height grows by top and bottom; so the same room on the left
    // and at the bottom puts the buttons at y 2, behind the gripper.
    const int room = mTopEdge ? TopEdgeHeight : 0;
    layout()->setContentsMargins(room, 0, 0, room);
}

} // namespace vtme
