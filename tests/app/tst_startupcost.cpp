// What the start-up leaves out: building the window with the application's
// style as main() sets it loads none of Qt's image plugins (the art is read as
// PNG by name) and makes no file dialog before the first paint.
#include "coolband.h"
#include "mainfrm.h"
#include "windowharness.h"

#include <QFile>
#include <QFileDialog>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<no /proc/self/maps>")};
    }
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/")) {
            found << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

class TestStartupCost : public QObject
{
    Q_OBJECT

private slots:
    void nothingNeedlessBeforeFirstPaint();
    void extensionArrowsFromQtArt();
};

void TestStartupCost::nothingNeedlessBeforeFirstPaint()
{
    QVERIFY(vtme::test::writeIni(vtme::test::DefaultIni));
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    QVERIFY2(loadedImagePlugins().isEmpty(), qPrintable(loadedImagePlugins().join(' ')));
    const vtme::test::EditorWindow window(vtme::test::AsTheyStand, vtme::test::Show::Later);
    QVERIFY(window.ok); // no box at start-up
    const vtme::TfrmMain &w = *window;
    QVERIFY(!w.imlTiles.original(0).isNull()); // the art did load
    QVERIFY(!w.tbbNew->icon().isNull());
    QCOMPARE(loadedImagePlugins(), QStringList());
    QVERIFY(w.findChild<QFileDialog *>() == nullptr);
    vtme::test::removeIni();
}

void TestStartupCost::extensionArrowsFromQtArt()
{
    // Where Qt keeps them (6.4); without them the base style's icons serve.
    vtme::CoolBandStyle style(QStringLiteral("fusion"));
    const QIcon arrows = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!arrows.isNull());
    QCOMPARE(arrows.availableSizes().size(), 3); // Qt's three sizes, read here
    QCOMPARE(arrows.pixmap(16, 10).size(), QSize(16, 10));
    QVERIFY(!style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).isNull());
    QVERIFY(!style.standardIcon(QStyle::SP_DialogOkButton).isNull()); // others untouched
}

QTEST_MAIN(TestStartupCost)
#include "tst_startupcost.moc"
