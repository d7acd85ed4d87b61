// The start-up sequence with the settings file beside the executable: the first
// picture, grid colors, the hidden site band and the failures that leave the
// window working.
#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "view/colorvalue.h"
#include "windowharness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using vtme::TfrmMain;
using vtme::test::ErrorBoxCatcher;

namespace {

const QRgb Black = qRgb(0, 0, 0);

// Builds the window as main() does, with the settings the test left, and shows
// it only when the test says (show()); arm an ErrorBoxCatcher first to see its
// boxes.
vtme::test::EditorWindow Start()
{
    return vtme::test::EditorWindow(vtme::test::AsTheyStand, vtme::test::Show::Later);
}

QRgb At(const TfrmMain &w, int x, int y)
{
    return w.surface->image().pixel(x, y);
}

// True when every pixel off the grid lines shows that tile's own pixel.
bool ShowsTileEverywhere(const TfrmMain &w, int32_t tile)
{
    const QImage &picture = w.surface->image();
    const QImage &art = w.imlTiles.prepared(tile);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool onLine = (x % 32 == 0 && x > 0) || (y % 32 == 0 && y > 0);
            if (!onLine && picture.pixel(x, y) != art.pixel(x % 32, y % 32)) {
                return false;
            }
        }
    }
    return true;
}

bool IsWhite(const QImage &image)
{
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    return image == white;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void firstPicture();
    void gridColor_data();
    void gridColor();
    void gridSwitchFromSettings_data();
    void gridSwitchFromSettings();
    void siteBand_data();
    void siteBand();
    void failedStart_data();
    void failedStart();
    void worksAfterFailedStart();
    void settingGridFromCodeRunsNothing();
    void redrawShowsEveryValue();
    void workingFolderIgnored();
    void settingsNeverWritten();
};

void TestStartup::cleanupTestCase()
{
    vtme::test::RemoveIni();
}

void TestStartup::firstPicture()
{
    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
    ErrorBoxCatcher catcher;
    auto w = Start();
    QVERIFY(catcher.texts.isEmpty());

    const QImage &grass = w->imlTiles.prepared(1);
    QCOMPARE(At(*w, 0, 0), grass.pixel(0, 0));
    QCOMPARE(At(*w, 831, 607), grass.pixel(31, 31));
    QCOMPARE(At(*w, 32, 0), Black);
    QCOMPARE(At(*w, 0, 32), Black);
    QCOMPARE(At(*w, 800, 607), Black);
    // No lines on the outer edges: the tile shows there, and everywhere off
    // the lines.
    QVERIFY(ShowsTileEverywhere(*w, 1));
    for (int i = 0; i < 832; ++i) {
        if (i % 32 != 0) {
            QCOMPARE(At(*w, i, 0), grass.pixel(i % 32, 0));
            QCOMPARE(At(*w, i, 607), grass.pixel(i % 32, 31));
        }
    }
    for (int i = 0; i < 608; ++i) {
        if (i % 32 != 0) {
            QCOMPARE(At(*w, 0, i), grass.pixel(0, i % 32));
            QCOMPARE(At(*w, 831, i), grass.pixel(31, i % 32));
        }
    }
    for (int c = 0; c < vtme::MapCols; ++c) {
        for (int r = 0; r < vtme::MapRows; ++r) {
            QCOMPARE(w->map.GetCell(c, r), 1);
        }
    }
    QCOMPARE(w->CurTile, 0);
    QCOMPARE(w->DrawState, vtme::TDrawState::Idle);
    QCOMPARE(w->stbMainPanel1->text(), QString("0;0"));

    // imgWork shows the surface one to one in logical pixels, unsmoothed on a
    // scaled screen (run with QT_SCALE_FACTOR=1.5 to see).
    w.show();
    QVERIFY(w.exposed);
    const QImage shown = w->imgWork->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shown.devicePixelRatio();
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(832, 608));
    const auto onScreen = [&](int x, int y) {
        // The screen pixel at the middle of the surface pixel, clear of edges.
        return shown.pixel(int(std::floor((x + 0.5) * scale)), int(std::floor((y + 0.5) * scale)));
    };
    QCOMPARE(onScreen(0, 0), grass.pixel(0, 0));
    QCOMPARE(onScreen(32, 0), Black);
    QCOMPARE(onScreen(0, 32), Black);
    QCOMPARE(onScreen(831, 607), grass.pixel(31, 31));
    QCOMPARE(onScreen(17, 23), grass.pixel(17, 23));
}

void TestStartup::gridColor_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // the stored color value
    QTest::addColumn<QRgb>("line");    // the lines' pixels; 0 here: a system color

    QTest::newRow("255 red") << QByteArray("255") << 255 << qRgb(255, 0, 0);
    QTest::newRow("$FF0000 blue") << QByteArray("$FF0000") << 0xFF0000 << qRgb(0, 0, 255);
    QTest::newRow("0xff00 lime") << QByteArray("0xff00") << 0xFF00 << qRgb(0, 255, 0);
    QTest::newRow("$C0C0C0 grey") << QByteArray("$C0C0C0") << 0xC0C0C0 << qRgb(192, 192, 192);
    QTest::newRow("-1 system color") << QByteArray("-1") << -1 << QRgb(0);
    QTest::newRow("button face") << QByteArray("$8000000F") << int(0x8000000F) << QRgb(0);
}

void TestStartup::gridColor()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QFETCH(QRgb, line);
    QVERIFY(vtme::test::WriteIni("gridcolor=" + value + "\r\ngrid=true\r\n"));
    ErrorBoxCatcher catcher;
    auto w = Start();
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join('|')));
    QCOMPARE(w->GridColor, expected);
    if (line == 0) {
        line = vtme::ColorValueToRgb(expected, w->palette()) | 0xFF000000u;
    }
    if (expected == int(0x8000000F)) {
        QCOMPARE(line, w->palette().color(QPalette::Button).rgb());
    }
    QCOMPARE(At(*w, 32, 0), line);
    QCOMPARE(At(*w, 0, 32), line);
    QCOMPARE(At(*w, 800, 576), line);
    QVERIFY(ShowsTileEverywhere(*w, 1));
}

void TestStartup::gridSwitchFromSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QRgb>("line"); // at the line pixels; 0: the tile shows there
    QTest::newRow("grid=true") << QByteArray("grid=true\r\n") << true << Black;
    QTest::newRow("grid=True") << QByteArray("grid=True\r\n") << false << QRgb(0);
    QTest::newRow("false then true") << QByteArray("grid=false\r\ngrid=true\r\n") << true << Black;
    QTest::newRow("true then false")
        << QByteArray("grid=true\r\ngrid=false\r\n") << false << QRgb(0);
    QTest::newRow("no grid line") << QByteArray("gridcolor=255\r\n") << true << qRgb(255, 0, 0);
}

void TestStartup::gridSwitchFromSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, on);
    QFETCH(QRgb, line);
    QVERIFY(vtme::test::WriteIni(content));
    ErrorBoxCatcher catcher;
    auto w = Start();
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(w->tbbGrid->isChecked(), on);
    const QImage &grass = w->imlTiles.prepared(1);
    QCOMPARE(At(*w, 32, 0), line ? line : grass.pixel(0, 0));
    QCOMPARE(At(*w, 0, 32), line ? line : grass.pixel(0, 0));
    QCOMPARE(At(*w, 800, 576), line ? line : grass.pixel(0, 0));
    QVERIFY(ShowsTileEverywhere(*w, 1));
}

void TestStartup::siteBand_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shown");
    const QByteArray code = VTME_BANNER_CODE;
    QTest::newRow("no banner line") << QByteArray("grid=true\r\n") << true;
    QTest::newRow("banner code") << "banner=" + code + "\r\n" << false;
    QTest::newRow("BANNER code") << "BANNER=" + code << false;
    QTest::newRow("code and blank") << "banner=" + code + " \r\n" << true;
    QTest::newRow("other code") << QByteArray("banner=1\r\n") << true;
    QTest::newRow("later line keeps it hidden") << "banner=" + code + "\r\nbanner=1\r\n" << false;
}

void TestStartup::siteBand()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    QVERIFY(vtme::test::WriteIni(content));
    ErrorBoxCatcher catcher;
    auto w = Start();
    QVERIFY(catcher.texts.isEmpty());
    w.show();
    QVERIFY(w.exposed);
    QCOMPARE(w->tbrSite->isVisible(), shown);
    QCOMPARE(w->tbbWexal->isVisible(), shown);
    QVERIFY(w->tbrIO->isVisible() && w->tbrTiles1->isVisible() && w->tbrTiles2->isVisible());
    // Either way tbrIO starts the first row and the tile bars follow below.
    QCOMPARE(w->tbrIO->pos(), QPoint(0, 0));
    QVERIFY(w->tbrTiles1->y() >= w->tbrIO->geometry().bottom());
    if (!shown) {
        QCOMPARE(w->tbrIO->width(), w->width()); // the row to itself
    }
    QVERIFY(ShowsTileEverywhere(*w, 1));
}

void TestStartup::failedStart_data()
{
    QTest::addColumn<QString>("setup"); // "missing", "folder" or "file"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("gridDown");
    QTest::addColumn<bool>("siteShown");

    QTest::newRow("missing") << "missing" << QByteArray() << "File not found." << true << true;
    QTest::newRow("folder") << "folder" << QByteArray() << "File access denied." << true << true;
    QTest::newRow("bad color") << "file" << QByteArray("gridcolor=black\r\n")
                               << "'black' is not a valid integer value." << true << true;
    QTest::newRow("bad color after grid=false")
        << "file" << QByteArray("grid=false\r\ngridcolor=1 \r\nbanner=" VTME_BANNER_CODE "\r\n")
        << "'1 ' is not a valid integer value." << false << true;
    QTest::newRow("bare gridcolor=")
        << "file" << QByteArray("banner=" VTME_BANNER_CODE "\ngridcolor=")
        << "'' is not a valid integer value." << true << false;
}

void TestStartup::failedStart()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(bool, gridDown);
    QFETCH(bool, siteShown);

    vtme::test::RemoveIni();
    if (setup == "folder") {
        QVERIFY(QDir().mkpath(vtme::test::IniPath()));
    } else if (setup == "file") {
        QVERIFY(vtme::test::WriteIni(content));
    }
    ErrorBoxCatcher catcher;
    auto w = Start();
    QCOMPARE(catcher.texts, QStringList{message});
    QVERIFY(!catcher.windowVisibleAtBox); // the box comes before the window

    // The sequence ended at LoadIni: a white surface, every cell 0.
    QVERIFY(IsWhite(w->surface->image()));
    QVERIFY(w->map == vtme::MapGrid());
    QCOMPARE(w->GridColor, 0);
    QCOMPARE(w->CurTile, 0);
    QCOMPARE(w->DrawState, vtme::TDrawState::Idle);
    QCOMPARE(w->tbbGrid->isChecked(), gridDown);
    QVERIFY(w->tbbN1->isChecked());
    w.show();
    QVERIFY(w.exposed);
    QCOMPARE(w->tbrSite->isVisible(), siteShown);
    QVERIFY(w->isVisible());
    QCOMPARE(w->imgWork->size(), QSize(832, 608));
    vtme::test::RemoveIni();
}

void TestStartup::worksAfterFailedStart()
{
    vtme::test::RemoveIni();
    ErrorBoxCatcher catcher;
    auto w = Start();
    QCOMPARE(catcher.texts, QStringList{"File not found."});
    w.show();
    QVERIFY(w.exposed);
    // Refresh draws the cells as they are (tile 0) with black lines.
    QTest::mouseClick(w->tbbRefresh, Qt::LeftButton);
    QVERIFY(ShowsTileEverywhere(*w, 0));
    QCOMPARE(At(*w, 32, 0), Black);
    QCOMPARE(At(*w, 0, 32), Black);
}

void TestStartup::settingGridFromCodeRunsNothing()
{
    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
    ErrorBoxCatcher catcher;
    auto w = Start();
    const QImage before = w->surface->image().copy();
    w->tbbGrid->setChecked(false);
    w->tbbGrid->setChecked(true);
    w->tbbGrid->setChecked(false);
    QCOMPARE(w->surface->image(), before); // the Grid command did not run
    QCOMPARE(At(*w, 32, 0), Black);
}

void TestStartup::redrawShowsEveryValue()
{
    QVERIFY(vtme::test::WriteIni("grid=false\r\n"));
    ErrorBoxCatcher catcher;
    auto w = Start();
    // Every tile, and values without a tile, at both ends of the map.
    const int32_t values[] = {0, 18, 19, -1, INT32_MIN, INT32_MAX, 7};
    const QPoint cells[] = {{0, 0}, {25, 18}, {1, 0}, {24, 18}, {0, 18}, {25, 0}, {12, 9}};
    for (int i = 0; i < 7; ++i) {
        w->map.SetCell(cells[i].x(), cells[i].y(), values[i]);
    }
    w->iwr();
    w->iwg(); // grid off: draws nothing
    const QImage &picture = w->surface->image();
    const QImage &unknown = w->imlTiles.prepared(-1);
    for (int i = 0; i < 7; ++i) {
        const QImage square = picture.copy(cells[i].x() * 32, cells[i].y() * 32, 32, 32);
        QCOMPARE(square, w->imlTiles.prepared(values[i]));
        // Values without a tile all show the one picture, unlike any tile.
        const bool hasTile = values[i] >= 0 && values[i] < vtme::TileCount;
        QCOMPARE(square == unknown, !hasTile);
    }
    QCOMPARE(picture.copy(64, 0, 32, 32), w->imlTiles.prepared(1)); // the rest stays grass
}

void TestStartup::workingFolderIgnored()
{
    // Only the file beside the executable counts, never one in the working folder.
    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QFile other(elsewhere.filePath("vtme.ini"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("gridcolor=255\r\ngrid=false\r\nbanner=" VTME_BANNER_CODE "\r\n");
    other.close();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    ErrorBoxCatcher catcher;
    auto w = Start();
    QDir::setCurrent(previous);
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(w->GridColor, 0);
    QVERIFY(w->tbbGrid->isChecked());
    QVERIFY(!w->tbrSite->isHidden());
}

void TestStartup::settingsNeverWritten()
{
    // Duplicate keys, a line of no key and no final line end: nothing the editor would
    // write itself, so a rewrite of any kind shows in the bytes.
    const QByteArray ini = "grid=false\r\nGRID=true\nnote: mine\r\ngridcolor=255";
    QVERIFY(vtme::test::WriteIni(ini));
    const QByteArray path = QFile::encodeName(vtme::test::IniPath());
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), old, 0), 0);
    {
        ErrorBoxCatcher catcher;
        auto w = Start();
        QVERIFY(catcher.texts.isEmpty());
        QVERIFY(w->tbbGrid->isChecked());
        QTest::mouseClick(w->tbbGrid, Qt::LeftButton);
        QTest::mouseClick(w->tbbNew, Qt::LeftButton);
        QVERIFY(!w->tbbGrid->isChecked());
        w->close();
    }
    QFile file(vtme::test::IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ini);
    struct stat after
    {
    };
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(qint64(after.st_mtim.tv_sec), qint64(1000000000));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
