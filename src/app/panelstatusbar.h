#pragma once

#include <QStatusBar>

class QLabel;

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

} // namespace vtme
