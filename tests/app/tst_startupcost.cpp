// What the start-up leaves out: building the window with the application's
// style as main() sets it loads none of Qt's image plugins (the art is read as
// PNG by name) and makes no file dialog; the style makes each standard icon once.
#include "app/coolband.h"
#include "app/mainfrm.h"
#include "windowharness.h"

#include <QFile>
#include <QFileDialog>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList LoadedImagePlugins()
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
    void standardIconsMadeOnce();
};

void TestStartupCost::nothingNeedlessBeforeFirstPaint()
{
    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
    QApplication::setStyle(new vtme::CoolBandStyle(QApplication::style()->name()));
    QVERIFY2(LoadedImagePlugins().isEmpty(), qPrintable(LoadedImagePlugins().join(' ')));
    vtme::test::EditorWindow window(vtme::test::AsTheyStand, vtme::test::Show::Later);
    QVERIFY(window.ok); // no box at start-up
    const vtme::TfrmMain &w = *window;
    QVERIFY(!w.imlTiles.original(0).isNull()); // the art did load
    QVERIFY(!w.tbbNew->icon().isNull());
    QCOMPARE(LoadedImagePlugins(), QStringList());
    QVERIFY(w.findChild<QFileDialog *>() == nullptr);
    // Nor once it has painted and has nothing left to do.
    window.show();
    QVERIFY(window.exposed);
    int looks = 0; // the first look is before the loop runs, the second once it has run dry
    QVERIFY(vtme::test::WaitUntil([&] { return ++looks > 1; }));
    QVERIFY(w.findChild<QFileDialog *>() == nullptr);
    QCOMPARE(LoadedImagePlugins(), QStringList());
    vtme::test::RemoveIni();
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

void TestStartupCost::standardIconsMadeOnce()
{
    // Each file dialog asks for the same dozen icons: the second gets the
    // icons (and the pictures already read for them) of the first.
    vtme::CoolBandStyle style(QStringLiteral("fusion"));
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_FileDialogNewFolder,
          QStyle::SP_ToolBarHorizontalExtensionButton}) {
        const QIcon first = style.standardIcon(icon);
        QVERIFY(!first.isNull());
        QCOMPARE(style.standardIcon(icon).cacheKey(), first.cacheKey());
    }
    // The extension arrow points the other way right to left, and stays so.
    QStyleOption ltr;
    ltr.direction = Qt::LeftToRight;
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    const QIcon right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &ltr);
    const QIcon left = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl);
    QVERIFY(left.pixmap(16, 10).toImage() != right.pixmap(16, 10).toImage());
    QCOMPARE(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl).cacheKey(),
             left.cacheKey());
}

QTEST_MAIN(TestStartupCost)
#include "tst_startupcost.moc"
