/*
 * Checks how a tile set turns its art into the pictures that get drawn: 32 x 32 opaque images in
 * which the key colour has become white. The art comes either from the default constructor, which
 * loads the embedded images, or from an array in which a test replaces one entry. Values without a
 * tile and art of the wrong size must both lead to one shared substitute picture, which the tests
 * get through `prepared(-1)` and use as their reference.
 */
#include "testtiles.h"
#include "view/tileset.h"

#include <QtTest>

#include <climits>

using namespace vtme;

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// QImage's `==` treats images of different formats as unequal, so both sides are brought to one
// format first and the pixels decide.
bool SameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestTileSet : public QObject
{
    Q_OBJECT

private slots:
    void embeddedArtLoads();
    void keyColor_data();
    void keyColor();
    void unknownValues_data();
    void unknownValues();
    void unknownPictureIsConspicuous();
    void brokenArtShowsAsUnknown_data();
    void brokenArtShowsAsUnknown();
};

void TestTileSet::embeddedArtLoads()
{
    const TileSet tiles;
    const QImage unknown = tiles.prepared(-1);
    for (int32_t t = 0; t < TileCount; ++t) {
        const QImage &art = tiles.original(t);
        QVERIFY2(!art.isNull(), qPrintable(QStringLiteral("tile %1 did not load").arg(t)));
        QCOMPARE(art.size(), QSize(TileSize, TileSize));
        const QImage argb = art.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < TileSize; ++y) {
            for (int x = 0; x < TileSize; ++x) {
                QCOMPARE(qAlpha(argb.pixel(x, y)), 255);
            }
        }
        const QImage &prepared = tiles.prepared(t);
        QCOMPARE(prepared.format(), QImage::Format_RGB32);
        QCOMPARE(prepared.size(), QSize(TileSize, TileSize));
        // Art that could not be used would be replaced by the unknown picture and still have the
        // right size and format, so this check is needed to notice it.
        QVERIFY(!SameImage(prepared, unknown));
    }
}

void TestTileSet::keyColor_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRgb>("art");
    QTest::addColumn<QRgb>("shown");

    QTest::newRow("lime") << QImage::Format_RGB32 << qRgb(0, 255, 0) << White;
    QTest::newRow("lime, 24-bit art") << QImage::Format_RGB888 << qRgb(0, 255, 0) << White;
    QTest::newRow("lime, with alpha") << QImage::Format_ARGB32 << qRgb(0, 255, 0) << White;
    // This row and the next two are one step away from the key colour in one channel each, so a
    // tolerant comparison would turn them white and fail.
    QTest::newRow("red +1") << QImage::Format_RGB32 << qRgb(1, 255, 0) << qRgb(1, 255, 0);
    QTest::newRow("green -1") << QImage::Format_RGB32 << qRgb(0, 254, 0) << qRgb(0, 254, 0);
    QTest::newRow("blue +1") << QImage::Format_RGB32 << qRgb(0, 255, 1) << qRgb(0, 255, 1);
    QTest::newRow("blue +1, 24-bit art")
        << QImage::Format_RGB888 << qRgb(0, 255, 1) << qRgb(0, 255, 1);
    QTest::newRow("black") << QImage::Format_RGB32 << Black << Black;
    QTest::newRow("magenta") << QImage::Format_RGB32 << Magenta << Magenta;
    // Shipped art is opaque; a stray transparent pixel shows the white background.
    QTest::newRow("transparent") << QImage::Format_ARGB32 << qRgba(0, 0, 0, 0) << White;
    // Blended over white: 255 * (255 - 128) / 255 = 127 in each channel.
    QTest::newRow("half transparent black")
        << QImage::Format_ARGB32 << qRgba(0, 0, 0, 128) << qRgb(127, 127, 127);
}

void TestTileSet::keyColor()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRgb, art);
    QFETCH(QRgb, shown);

    std::array<QImage, TileCount> images = test::TestTiles();
    QImage tile(TileSize, TileSize, format);
    // A colour far from the key, so that the neighbours checked below show whether the replacement
    // spread beyond its pixel.
    tile.fill(QColor(0x40, 0x60, 0x20));
    tile.setPixelColor(5, 7, QColor::fromRgba(art));
    images[3] = tile;

    const TileSet tiles(images);
    const QImage &prepared = tiles.prepared(3);
    QCOMPARE(prepared.format(), QImage::Format_RGB32);
    QCOMPARE(prepared.pixel(5, 7), shown);
    QCOMPARE(prepared.pixel(6, 7), qRgb(0x40, 0x60, 0x20));
    QCOMPARE(prepared.pixel(5, 8), qRgb(0x40, 0x60, 0x20));
    // The art itself keeps its key pixels: the palette buttons show it as drawn.
    QCOMPARE(tiles.original(3).pixelColor(5, 7), QColor::fromRgba(art));
}

void TestTileSet::unknownValues_data()
{
    QTest::addColumn<int32_t>("value");
    QTest::newRow("-1") << int32_t(-1);
    // The first value past the last tile, 18, where a bounds check that is off by one would show.
    QTest::newRow("19") << int32_t(19);
    QTest::newRow("20") << int32_t(20);
    QTest::newRow("1000") << int32_t(1000);
    QTest::newRow("INT_MAX") << int32_t(INT_MAX);
    QTest::newRow("INT_MIN") << int32_t(INT_MIN);
}

void TestTileSet::unknownValues()
{
    QFETCH(int32_t, value);
    const TileSet tiles(test::TestTiles());
    const TileSet shipped;
    const QImage &unknown = tiles.prepared(value);
    QCOMPARE(unknown.size(), QSize(TileSize, TileSize));
    QCOMPARE(unknown.format(), QImage::Format_RGB32);
    // One picture for every such value, whatever the art.
    QVERIFY(SameImage(unknown, tiles.prepared(-1)));
    // The two sets hold different art, so equality here means that the picture does not depend on
    // the tiles.
    QVERIFY(SameImage(unknown, shipped.prepared(value)));
    for (int32_t t = 0; t < TileCount; ++t) {
        QVERIFY(!SameImage(unknown, tiles.prepared(t)));
    }
}

void TestTileSet::unknownPictureIsConspicuous()
{
    // Held by value because the `TileSet` is a temporary that is gone after this statement; a
    // reference into it would dangle.
    const QImage unknown = TileSet(test::TestTiles()).prepared(-1);
    int magenta = 0;
    int black = 0;
    for (int y = 0; y < TileSize; ++y) {
        for (int x = 0; x < TileSize; ++x) {
            const QRgb p = unknown.pixel(x, y);
            QVERIFY2(p == Magenta || p == Black, "only magenta and black");
            (p == Magenta ? magenta : black) += 1;
        }
    }
    // More than 512 of the 1024 pixels.
    QVERIFY(magenta > TileSize * TileSize / 2);
    QVERIFY(black > 100);
    // The middle carries the mark (the dot of the question mark) and the frame
    // is dashed, so no edge reads as a solid grid line.
    QCOMPARE(unknown.pixel(16, 24), Black);
    QCOMPARE(unknown.pixel(0, 0), Black);
    QCOMPARE(unknown.pixel(4, 0), Magenta);
    QCOMPARE(unknown.pixel(0, 4), Magenta);
}

void TestTileSet::brokenArtShowsAsUnknown_data()
{
    QTest::addColumn<QImage>("art");
    QTest::newRow("missing") << QImage();
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QTest::newRow("16 x 16") << small;
    // One pixel too wide, so the size has to match exactly; art that is merely large enough does
    // not pass.
    QImage wide(33, 32, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    QTest::newRow("33 x 32") << wide;
}

void TestTileSet::brokenArtShowsAsUnknown()
{
    QFETCH(QImage, art);
    std::array<QImage, TileCount> images = test::TestTiles();
    images[7] = art;
    const TileSet tiles(images);
    QVERIFY(SameImage(tiles.prepared(7), tiles.prepared(-1)));
    // The neighbour keeps its own picture, so a bad entry neither shifts the tiles after it nor
    // spoils the whole set.
    QCOMPARE(tiles.prepared(8).pixel(31, 31), test::TestPixel(8, 31, 31));
}

QTEST_MAIN(TestTileSet)
#include "tst_tileset.moc"
