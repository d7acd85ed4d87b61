// The window on scaled screens (QT_SCALE_FACTOR set by CTest: 2, 3, 1.5 or 1.25): the
// tile buttons show their art scaled by whole pixels, or by nearest neighbour
// at fractional scales, never smoothed; the tool bar icons and the banner come
// in 1x, 2x and 3x drawings; the layout keeps its logical sizes.
#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "windowharness.h"

#include <QImageReader>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

using vtme::TfrmMain;

namespace {

// The art enlarged the plain way: device pixel (x, y) takes art pixel
// (floor((x + 0.5) / scale), floor((y + 0.5) / scale)). At a whole scale each
// art pixel becomes an exact scale x scale block.
QImage Enlarged(const QImage &art, qreal scale)
{
    const int side = qRound(art.width() * scale);
    QImage out(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            out.setPixel(x, y,
                         art.pixel(static_cast<int>(std::floor((x + 0.5) / scale)),
                                   static_cast<int>(std::floor((y + 0.5) / scale))));
        }
    }
    return out;
}

// Where `part` lies in `whole` pixel for pixel, if anywhere.
bool Contains(const QImage &whole, const QImage &part)
{
    for (int oy = 0; oy + part.height() <= whole.height(); ++oy) {
        for (int ox = 0; ox + part.width() <= whole.width(); ++ox) {
            if (whole.copy(ox, oy, part.width(), part.height()) == part) {
                return true;
            }
        }
    }
    return false;
}

QImage ReadPng(const QString &path)
{
    QImageReader reader(path, "png");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tileButtonsNeverSmoothed();
    void iconsDrawnPerScale_data();
    void iconsDrawnPerScale();
    void layoutKeepsLogicalSizes();
    void windowIconDrawnPerScale();

private:
    std::optional<vtme::test::EditorWindow> mEditor;
    TfrmMain *mW = nullptr;
    qreal mScale = 1.0;
};

void TestScaling::initTestCase()
{
    mEditor.emplace(vtme::test::DefaultIni);
    QVERIFY(mEditor->ok);
    mW = mEditor->get();
    mScale = mW->devicePixelRatioF();
    if (mScale <= 1.0) {
        QSKIP("needs a scaled screen: run with QT_SCALE_FACTOR set (CTest does)");
    }
}

void TestScaling::cleanupTestCase()
{
    mW = nullptr;
    mEditor.reset();
    vtme::test::RemoveIni();
}

void TestScaling::tileButtonsNeverSmoothed()
{
    const auto buttons = mW->tileButtons();
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        const QImage art = mW->imlTiles.original(i).convertToFormat(QImage::Format_RGB32);
        const QImage shown = buttons[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), (QSizeF(39, 38) * mScale).toSize());
        // Every color of a tile is the art's own (smoothing mixes new ones) ...
        const QImage expected = Enlarged(art, mScale);
        // ... and the whole picture is the art, enlarged pixel by pixel.
        QVERIFY2(Contains(shown, expected),
                 qPrintable(buttons[i]->objectName() + " does not show its tile enlarged exactly"));
    }
}

void TestScaling::iconsDrawnPerScale_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("art");
    QTest::newRow("tbbNew") << "tbbNew"
                            << ":/icons/new";
    QTest::newRow("tbbOpen") << "tbbOpen"
                             << ":/icons/open";
    QTest::newRow("tbbSave") << "tbbSave"
                             << ":/icons/save";
    QTest::newRow("tbbRefresh") << "tbbRefresh"
                                << ":/icons/refresh";
    QTest::newRow("tbbGrid") << "tbbGrid"
                             << ":/icons/grid";
    QTest::newRow("tbbWexal") << "tbbWexal"
                              << ":/banner";
}

void TestScaling::iconsDrawnPerScale()
{
    QFETCH(QString, button);
    QFETCH(QString, art);
    auto *shown = mW->findChild<QToolButton *>(button);
    QVERIFY(shown);
    const QIcon icon = shown->icon();
    const QImage one = ReadPng(art + ".png");
    const QImage two = ReadPng(art + "@2x.png");
    const QImage three = ReadPng(art + "@3x.png");
    QVERIFY(!one.isNull() && !two.isNull() && !three.isNull());
    QCOMPARE(two.size(), one.size() * 2);
    QCOMPARE(three.size(), one.size() * 3);
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY(sizes.contains(one.size()) && sizes.contains(two.size()) &&
            sizes.contains(three.size()));
    // Qt picks the drawing by the pixel ratio: each scale gets its own.
    const QSize design = shown->iconSize();
    QCOMPARE(design, one.size());
    QCOMPARE(icon.pixmap(design, 1.0).toImage().convertToFormat(QImage::Format_ARGB32), one);
    QCOMPARE(icon.pixmap(design, 2.0).toImage().convertToFormat(QImage::Format_ARGB32), two);
    QCOMPARE(icon.pixmap(design, 3.0).toImage().convertToFormat(QImage::Format_ARGB32), three);
    // Between whole scales the smaller drawing is enlarged, never smoothed.
    const QImage between =
        icon.pixmap(design, 1.5).toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colors(reinterpret_cast<const QRgb *>(one.constBits()),
                          reinterpret_cast<const QRgb *>(one.constBits()) +
                              one.width() * one.height());
    for (int y = 0; y < between.height(); ++y) {
        for (int x = 0; x < between.width(); ++x) {
            QVERIFY2(colors.count(between.pixel(x, y)), "a color not in the 1x drawing");
        }
    }
}

void TestScaling::layoutKeepsLogicalSizes()
{
    QCOMPARE(mW->imgWork->size(), QSize(832, 608));
    QCOMPARE(mW->surface->image().size(), QSize(832, 608));
    QCOMPARE(mW->tbbN1->size(), QSize(39, 38));
    QCOMPARE(mW->tbbNew->size(), QSize(38, 35));
    QCOMPARE(mW->tbbWexal->size(), QSize(95, 37));
    // The map is shown by whole pixels too: a cell's device pixels repeat its
    // tile's pixels exactly where the scale is whole.
    const qreal whole = std::round(mScale);
    if (std::abs(whole - mScale) > 1e-9) {
        return;
    }
    QImage shown =
        mW->imgWork->grab(QRect(32, 32, 32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0);
    const QImage cell =
        mW->surface->image().copy(32, 32, 32, 32).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, Enlarged(cell, mScale));
}

// The window icon offers the 32 and 48 pixel drawings at 1x, 2x and 3x.
void TestScaling::windowIconDrawnPerScale()
{
    const QList<QSize> sizes = mW->windowIcon().availableSizes();
    for (const int side : {32, 48, 64, 96, 144}) {
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }
    QImage big = ReadPng(":/appicon-48@3x.png");
    big.setDevicePixelRatio(1.0);
    QCOMPARE(mW->windowIcon()
                 .pixmap(QSize(144, 144), 1.0)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32),
             big);
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
