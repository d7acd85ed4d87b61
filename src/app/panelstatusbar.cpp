#include "app/panelstatusbar.h"

#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>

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

StatusPanel::StatusPanel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken); // the lowered bevel, one pixel
    setTextFormat(Qt::PlainText);
    setContentsMargins(2, 0, 2, 0);
}

void StatusPanel::changeEvent(QEvent *event)
{
    // Layouts hold the font's glyphs and positions.
    if (event->type() == QEvent::FontChange) {
        mLaidOut.clear();
    }
    QLabel::changeEvent(event);
}

const QStaticText &StatusPanel::laidOut(const QString &text)
{
    if (const auto found = mLaidOut.constFind(text); found != mLaidOut.cend()) {
        return *found;
    }
    // Far more than the map's cells and the drags beyond them need; a bound
    // all the same.
    constexpr qsizetype MostKept = 4096;
    if (mLaidOut.size() >= MostKept) {
        mLaidOut.clear();
    }
    QStaticText made(text);
    made.setTextFormat(Qt::PlainText);
    made.setPerformanceHint(QStaticText::AggressiveCaching);
    made.prepare(QTransform(), font());
    return *mLaidOut.insert(text, made);
}

void StatusPanel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r.left(), r.top(), r.width(), 1, palette().color(QPalette::Dark));
    painter.fillRect(r.left(), r.top(), 1, r.height(), palette().color(QPalette::Dark));
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, palette().color(QPalette::Light));
    painter.fillRect(r.right(), r.top(), 1, r.height(), palette().color(QPalette::Light));
    const QString shown = text();
    if (shown.isEmpty()) {
        return;
    }
    if (!isEnabled() || shown.contains(QLatin1Char('\n'))) {
        // Drawn as a style draws a label's text; the editor shows neither.
        style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                              isEnabled(), shown, foregroundRole());
        return;
    }
    // Where the style would put the line: the text's box aligned in the
    // contents, clipped to them.
    const QStaticText &line = laidOut(shown);
    const QRect box = contentsRect();
    const QSizeF size = line.size();
    qreal x = box.left();
    if (alignment() & Qt::AlignHCenter) {
        x += (box.width() - size.width()) / 2;
    } else if (alignment() & Qt::AlignRight) {
        x += box.width() - size.width();
    }
    qreal y = box.top();
    if (alignment() & Qt::AlignVCenter) {
        y += (box.height() - size.height()) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        y += box.height() - size.height();
    }
    painter.setClipRect(box);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    painter.drawStaticText(QPointF(x, y), line);
}

} // namespace vtme
