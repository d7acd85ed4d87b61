// The tile set: opaque 32 x 32 pictures whose every pixel is a color of its
// terrain (or of an object), and whose shore pieces meet their neighbours.

#include <QImage>
#include <QtTest>

#include <set>

namespace {

// Classifies the pixels of the 32 x 32 tile pictures by color into terrain kinds and checks the
// pictures through those kinds rather than exact colors. Tile loads a picture from the resources
// and KindOf sorts a pixel; the three data-driven tests build on these two. tilePixels looks at
// each tile alone, plainTextures at the variety within the three plain terrains, and seams at the
// edges of tiles laid next to each other. The kinds are separate bits, so a row can allow a
// mixture: Grass | Object is 2 | 8 = 10, and a pixel passes when its kind shares a bit with that
// mask.
enum Kind { Ground = 1, Grass = 2, Water = 4, Object = 8, Other = 16 };

// Colors in these sets are written as 0xRRGGBB with the alpha byte zero. QImage::pixel returns
// opaque pixels with alpha 255, so a lookup finds nothing unless the alpha is masked off first.
const std::set<QRgb> GroundColors = {0x6C4000, 0x744404};
const std::set<QRgb> GrassColors = {0x28540C, 0x244804, 0x2C5C10, 0x3C6414, 0x4C6C1C};
const std::set<QRgb> WaterColors = {0x043470, 0x043874};
// Kept apart from WaterColors so that plainTextures can count ripples; KindOf takes both sets as
// Water.
const std::set<QRgb> RippleColors = {0x084078, 0x0C4C80, 0x08447C, 0x0C4880};

// Gray, from black to white, with a slight tint allowed: the channels may lie at most 24 apart, so
// 0x807870 passes (128 - 112 = 16).
bool IsNeutral(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo <= 24;
}

// Orange to dark brown: red over green over blue, clearly saturated.
bool IsBrown(QRgb c)
{
    return qRed(c) > qGreen(c) && qGreen(c) > qBlue(c) && qRed(c) - qBlue(c) >= 40;
}

// The order matters: both ground colors also satisfy IsBrown (0x6C4000 is 108 > 64 > 0, with 108 -
// 0 >= 40), so testing for Object first would turn all ground into objects. No row of tilePixels
// allows Other, so a color that fits no kind fails there.
Kind KindOf(QRgb argb)
{
    const QRgb c = argb & 0xFFFFFF;
    if (GroundColors.count(c)) {
        return Ground;
    }
    if (GrassColors.count(c)) {
        return Grass;
    }
    if (WaterColors.count(c) || RippleColors.count(c)) {
        return Water;
    }
    if (IsNeutral(c) || IsBrown(c)) {
        return Object;
    }
    return Other;
}

// The number is padded to two digits, so 7 loads tile07.png. A picture that cannot be loaded comes
// back as a null image of size 0 x 0.
QImage Tile(int i)
{
    return QImage(QStringLiteral(":/tiles/tile%1.png").arg(i, 2, 10, QLatin1Char('0')));
}

// Expects a single kind. A mask of several, such as Grass | Object, falls through to "other".
const char *KindName(int k)
{
    switch (k) {
    case Ground:
        return "ground";
    case Grass:
        return "grass";
    case Water:
        return "water";
    case Object:
        return "object";
    default:
        return "other";
    }
}

} // namespace

class TileArtTest : public QObject
{
    Q_OBJECT

private slots:
    void tilePixels_data();
    void tilePixels();
    void plainTextures_data();
    void plainTextures();
    void seams_data();
    void seams();
};

void TileArtTest::tilePixels_data()
{
    // The values streamed into each row must follow this column order and have exactly these
    // types. That is why single kinds are written +Ground: the plus promotes the enum to int,
    // which Qt Test needs for an int column. Grass | Object is an int already.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("allowed");      // kinds any pixel may be
    QTest::addColumn<QPoint>("featureAt"); // a pixel inside the tile's feature ...
    QTest::addColumn<int>("feature");      // ... and its kind
    QTest::addColumn<QPoint>("baseAt");    // a pixel of the surrounding terrain ...
    QTest::addColumn<int>("base");         // ... and its kind

    // The four corner probes sit two pixels in from the tile's edges, so they show which corner a
    // terrain fills and not what happens on the outermost pixels.
    const QPoint tl(2, 2), tr(29, 2), bl(2, 29), br(29, 29), mid(16, 16), corner(0, 0);
    QTest::newRow("0 ground") << 0 << +Ground << mid << +Ground << corner << +Ground;
    QTest::newRow("1 grass") << 1 << +Grass << mid << +Grass << corner << +Grass;
    QTest::newRow("2 water") << 2 << +Water << mid << +Water << corner << +Water;
    QTest::newRow("3 bone") << 3 << (Grass | Object) << mid << +Object << corner << +Grass;
    QTest::newRow("4 rock") << 4 << (Grass | Object) << mid << +Object << corner << +Grass;
    QTest::newRow("5 flat rock") << 5 << (Grass | Object) << QPoint(16, 18) << +Object << corner
                                 << +Grass;
    QTest::newRow("6 dirt") << 6 << (Grass | Ground) << mid << +Ground << corner << +Grass;
    // In the two-terrain corner and mound tiles, feature and base are probed at opposite corners.
    // Tile 7 must be grass at (2, 2) and water at (29, 29), so a mirrored or swapped picture fails
    // even though its colors are all allowed.
    QTest::newRow("7 grass top-left") << 7 << (Grass | Water) << tl << +Grass << br << +Water;
    QTest::newRow("8 grass top-right") << 8 << (Grass | Water) << tr << +Grass << bl << +Water;
    QTest::newRow("9 mound left") << 9 << (Grass | Water) << br << +Grass << tl << +Water;
    QTest::newRow("10 mound right") << 10 << (Grass | Water) << bl << +Grass << tr << +Water;
    QTest::newRow("11 grass bottom-left")
        << 11 << (Grass | Ground) << bl << +Grass << tr << +Ground;
    QTest::newRow("12 grass top-left") << 12 << (Grass | Ground) << tl << +Grass << br << +Ground;
    QTest::newRow("13 grass top-right") << 13 << (Grass | Ground) << tr << +Grass << bl << +Ground;
    QTest::newRow("14 grass bottom-right")
        << 14 << (Grass | Ground) << br << +Grass << tl << +Ground;
    QTest::newRow("15 tongue left") << 15 << (Ground | Water) << tr << +Ground << bl << +Water;
    QTest::newRow("16 tongue right") << 16 << (Ground | Water) << tl << +Ground << br << +Water;
    QTest::newRow("17 ground mound left")
        << 17 << (Ground | Water) << br << +Ground << tl << +Water;
    QTest::newRow("18 ground mound right")
        << 18 << (Ground | Water) << bl << +Ground << tr << +Water;
}

void TileArtTest::tilePixels()
{
    QFETCH(int, index);
    QFETCH(int, allowed);
    QFETCH(QPoint, featureAt);
    QFETCH(int, feature);
    QFETCH(QPoint, baseAt);
    QFETCH(int, base);

    const QImage img = Tile(index);
    // Comes first because a failed check leaves the function: the loops below then read only
    // pixels that exist.
    QCOMPARE(img.size(), QSize(32, 32));
    int browns = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = img.pixel(x, y);
            const QByteArray where = QByteArray::number(x) + ',' + QByteArray::number(y);
            QVERIFY2(qAlpha(c) == 255, "transparent pixel at " + where);
            // Lime would also fail the kind check below, as Other; testing it here gives it a
            // message of its own.
            QVERIFY2((c & 0xFFFFFF) != 0x00FF00, "lime pixel at " + where);
            const Kind k = KindOf(c);
            QVERIFY2(k & allowed, QByteArray(KindName(k)) + " pixel at " + where + ": " +
                                      QByteArray::number(c & 0xFFFFFF, 16));
            // The kind is tested as well because ground colors count as brown too; without it, the
            // dirt and shore tiles would report browns.
            if (k == Object && IsBrown(c)) {
                ++browns;
            }
        }
    }
    // Only the bone has brown bits (its tip and joint), and only a few.
    QVERIFY2(index == 3 ? browns > 0 && browns <= 24 : browns == 0,
             QByteArray::number(browns) + " browns");
    // The names are compared instead of the numbers so that a failure reads "grass" against
    // "water"; Qt Test compares C strings by content.
    QCOMPARE(KindName(KindOf(img.pixel(featureAt))), KindName(feature));
    QCOMPARE(KindName(KindOf(img.pixel(baseAt))), KindName(base));
}

void TileArtTest::plainTextures_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("minColors"); // distinct colors the texture must show
    QTest::addColumn<int>("minRipples");
    QTest::addColumn<int>("maxRipples");
    // The minimum for ground and grass is the full size of their color sets. Water has two deep
    // blues and four ripple shades, so four distinct colors need at least two of the ripple
    // shades. That reasoning holds because tilePixels limits these tiles to their own kind.
    QTest::newRow("ground: both browns") << 0 << 2 << 0 << 0;
    QTest::newRow("grass: all five greens") << 1 << 5 << 0 << 0;
    QTest::newRow("water: deep blues and a few ripples") << 2 << 4 << 4 << 80;
}

// Plain terrain is textured (no flat fills), and water's ripples stay few.
void TileArtTest::plainTextures()
{
    QFETCH(int, index);
    QFETCH(int, minColors);
    QFETCH(int, minRipples);
    QFETCH(int, maxRipples);
    const QImage img = Tile(index);
    std::set<QRgb> colors;
    int ripples = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            colors.insert(img.pixel(x, y) & 0xFFFFFF);
            // Counts pixels, not shades, so the limits for water mean 4 to 80 of the tile's 1024
            // pixels.
            ripples += RippleColors.count(img.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    QVERIFY2(static_cast<int>(colors.size()) >= minColors, QByteArray::number(int(colors.size())));
    QVERIFY2(ripples >= minRipples && ripples <= maxRipples, QByteArray::number(ripples));
}

void TileArtTest::seams_data()
{
    // `first` lies left of (or above) `second`; the touching edges are compared
    // over [from, to). A shore curve ends in the tile corner, whose one pixel
    // belongs to the straight side and is left out where the curve meets grass.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // Values for the `vertical` column. Row names follow them: a bar, as in 9|10, means side by
    // side and a slash, as in 1/7, means the first above the second.
    const bool side = false, stacked = true;
    QTest::newRow("9|10 grass mound") << 9 << 10 << side << 0 << 32;
    QTest::newRow("15|16 ground tongue") << 15 << 16 << side << 0 << 32;
    QTest::newRow("17|18 ground mound") << 17 << 18 << side << 0 << 32;
    QTest::newRow("8|7 island bottom") << 8 << 7 << side << 0 << 32;
    QTest::newRow("2|9 water") << 2 << 9 << side << 0 << 32;
    QTest::newRow("10|2 water") << 10 << 2 << side << 0 << 32;
    QTest::newRow("2|15 water") << 2 << 15 << side << 0 << 32;
    QTest::newRow("16|2 water") << 16 << 2 << side << 0 << 32;
    QTest::newRow("2|17 water") << 2 << 17 << side << 0 << 32;
    QTest::newRow("18|2 water") << 18 << 2 << side << 0 << 32;

    QTest::newRow("1|7 grass") << 1 << 7 << side << 0 << 31;
    // Tile 7 has its grass at the top left, and rows 0 to 6 of its right edge are not compared
    // with the water. The other corner pieces likewise skip the end of the edge nearest their
    // grass: 7 to 32 drops the first seven pixels, 0 to 26 the last six.
    QTest::newRow("7|2 water") << 7 << 2 << side << 7 << 32;
    QTest::newRow("1/7 grass") << 1 << 7 << stacked << 0 << 31;
    QTest::newRow("7/2 water") << 7 << 2 << stacked << 0 << 32;
    QTest::newRow("2|8 water") << 2 << 8 << side << 7 << 32;
    QTest::newRow("8|1 grass") << 8 << 1 << side << 0 << 31;
    QTest::newRow("1/8 grass") << 1 << 8 << stacked << 1 << 32;
    QTest::newRow("8/2 water") << 8 << 2 << stacked << 0 << 32;

    // Left and right halves leave out opposite pixels, each at the outer end of its edge: column 0
    // for tiles 9, 15 and 17, column 31 for 10, 16 and 18.
    QTest::newRow("9/1 mound foot") << 9 << 1 << stacked << 1 << 32;
    QTest::newRow("10/1 mound foot") << 10 << 1 << stacked << 0 << 31;
    QTest::newRow("0/15 tongue root") << 0 << 15 << stacked << 1 << 32;
    QTest::newRow("0/16 tongue root") << 0 << 16 << stacked << 0 << 31;
    QTest::newRow("17/0 mound foot") << 17 << 0 << stacked << 1 << 32;
    QTest::newRow("18/0 mound foot") << 18 << 0 << stacked << 0 << 31;

    QTest::newRow("1|11 grass") << 1 << 11 << side << 1 << 32;
    QTest::newRow("11/1 grass") << 11 << 1 << stacked << 0 << 31;
    QTest::newRow("0/11 ground") << 0 << 11 << stacked << 0 << 32;
    QTest::newRow("11|0 ground") << 11 << 0 << side << 0 << 26;
    QTest::newRow("1/12 grass") << 1 << 12 << stacked << 0 << 31;
    QTest::newRow("1|12 grass") << 1 << 12 << side << 0 << 31;
    QTest::newRow("12|0 ground") << 12 << 0 << side << 7 << 32;
    QTest::newRow("12/0 ground") << 12 << 0 << stacked << 0 << 32;
    QTest::newRow("1/13 grass") << 1 << 13 << stacked << 1 << 32;
    QTest::newRow("13|1 grass") << 13 << 1 << side << 0 << 31;
    QTest::newRow("0|13 ground") << 0 << 13 << side << 7 << 32;
    QTest::newRow("13/0 ground") << 13 << 0 << stacked << 0 << 32;
    QTest::newRow("14/1 grass") << 14 << 1 << stacked << 1 << 32;
    QTest::newRow("14|1 grass") << 14 << 1 << side << 1 << 32;
    QTest::newRow("0|14 ground") << 0 << 14 << side << 0 << 26;
    QTest::newRow("0/14 ground") << 0 << 14 << stacked << 0 << 32;

    // Corner pieces side by side make round patches: 14 11 over 13 12.
    QTest::newRow("14|11 patch top") << 14 << 11 << side << 0 << 32;
    // In this patch the grass corners of all four tiles meet in the middle, with ground around
    // them, and each inner edge is compared over its full length.
    QTest::newRow("13|12 patch bottom") << 13 << 12 << side << 0 << 32;
    QTest::newRow("14/13 patch left") << 14 << 13 << stacked << 0 << 32;
    QTest::newRow("11/12 patch right") << 11 << 12 << stacked << 0 << 32;
    // Corner pieces the other way round: two patches that join in a band.
    QTest::newRow("7|8 bay") << 7 << 8 << side << 0 << 32;
    QTest::newRow("12|13 ground bay") << 12 << 13 << side << 0 << 32;
    QTest::newRow("11|14 ground inlet") << 11 << 14 << side << 0 << 32;
}

void TileArtTest::seams()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, vertical);
    QFETCH(int, from);
    QFETCH(int, to);
    const QImage a = Tile(first);
    const QImage b = Tile(second);
    QVERIFY(!a.isNull() && !b.isNull());
    for (int i = from; i < to; ++i) {
        // Stacked tiles touch with row 31 of the first and row 0 of the second, tiles side by side
        // with columns 31 and 0; `i` runs along the seam.
        const QRgb pa = vertical ? a.pixel(i, 31) : a.pixel(31, i);
        const QRgb pb = vertical ? b.pixel(i, 0) : b.pixel(0, i);
        // Kinds are compared, not colors, because the textures need not continue across the seam:
        // a deep blue next to a ripple shade is still water meeting water.
        QVERIFY2(KindOf(pa) == KindOf(pb), QByteArray("at ") + QByteArray::number(i) + ": " +
                                               KindName(KindOf(pa)) + " meets " +
                                               KindName(KindOf(pb)));
        // No spike: the two pixels at the seam never form a one-pixel-wide
        // sliver of one terrain between the same other terrain on both sides.
        const QRgb inA = vertical ? a.pixel(i, 30) : a.pixel(30, i);
        const QRgb inB = vertical ? b.pixel(i, 1) : b.pixel(1, i);
        // Reads four pixels straight across the seam, two from each tile. Grass, water, water,
        // grass fails; grass, water, water, water passes, since that is simply a shore lying close
        // to the edge.
        QVERIFY2(
            !(KindOf(inA) == KindOf(inB) && KindOf(pa) != KindOf(inA) && KindOf(pb) != KindOf(inB)),
            QByteArray("a spike of ") + KindName(KindOf(pa)) + " at " + QByteArray::number(i));
    }
}

// Runs without an application object, which is enough for QImage to read PNG files and their
// pixels.
QTEST_APPLESS_MAIN(TileArtTest)
#include "tst_tileart.moc"
