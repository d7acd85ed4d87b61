#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>
#include <QStatusBar>

namespace vtme {

// A status bar of two fixed panels: the first from x 0 to a set width, the
// second from there to the right end at any width, under the size grip.
// QStatusBar's own layout would put margins and spacing around them.
class PanelStatusBar : public QStatusBar
{
public:
    explicit PanelStatusBar(QWidget *parent);

    // Takes both labels as children; first spans x 0 to firstWidth.
    void setPanels(QLabel *first, QLabel *second, int firstWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanels();

    QLabel *mFirst = nullptr;
    QLabel *mSecond = nullptr;
    int mFirstWidth = 0;
};

// A text panel of the status bar with the classic lowered bevel all round:
// a shadow line along its top and left edges, a highlight along its bottom and
// right. Its frame style stays Panel | Sunken; it draws that bevel itself,
// since styles draw a panel frame their own way (Fusion: two vertical lines).
// Each distinct text is laid out once and kept: the status text changes at
// every pointer move, among a few hundred texts, and laying it out (shaping
// included) again for each paint cost more than the rest of the move.
class StatusPanel : public QLabel
{
public:
    StatusPanel(const QString &text, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QStaticText &laidOut(const QString &text);

    QHash<QString, QStaticText> mLaidOut; // for the current font
};

} // namespace vtme
