#pragma once

#include <QProxyStyle>
#include <QToolBar>

#include <map>
#include <utility>

namespace vtme {

// The look shared by the bands of the cool bar: a 9-pixel gripper, buttons
// packed edge to edge, 8-pixel separators, no frame and no panel lines.
class CoolBandStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    // Qt's own extension arrows, read as PNG without format detection: every
    // tool bar asks for one when it is made, and detection would load all of
    // Qt's image plugins at start-up. Installed as the application's style
    // (main), since the arrow button takes the application's style. Every
    // icon is made once per layout direction and kept: each file dialog asks
    // for a dozen, whose pictures would otherwise be read again for each.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    QIcon makeStandardIcon(StandardPixmap icon, const QStyleOption *option,
                           const QWidget *widget) const;

    mutable std::map<std::pair<int, int>, QIcon> mIcons; // by icon and direction
};

// One band of the cool bar: a tool bar in the window's top area that the user
// drags by its gripper within that area only (it never floats). A band may
// prefer a designed width, so that it keeps its place in a shared row while
// the window is wide enough, and may carry a 2-pixel etched line along its top.
class CoolBand : public QToolBar
{
public:
    CoolBand(const QString &name, QStyle *bandStyle, QWidget *parent);

    // A separator of the bands' width (8 pixels).
    QAction *addBandSeparator();
    void setDesignedWidth(int width);
    void setTopEdge(bool on);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMargins();

    int mDesignedWidth = 0;
    bool mTopEdge = false;
};

} // namespace vtme
