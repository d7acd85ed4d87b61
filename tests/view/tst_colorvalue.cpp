/*
 * Checks ColorValueToRgb, which turns a stored 32-bit color value into an RGB color, either
 * straight from its bytes or through a palette. Values with the top bit clear are tested as plain
 * colors, values with it set as an index in the low byte that selects a palette entry. The tables
 * name the expected result row by row, while one test walks the whole index range and changes the
 * palette under it. Indexes that name no color must give black.
 */
#include "view/colorvalue.h"

#include <QSet>
#include <QtTest>

using namespace vtme;

namespace {

// A palette in which every group and role has a color of its own, so a lookup
// in the wrong place cannot pass.
QPalette DistinctPalette()
{
    QPalette palette;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            // NoRole lies inside the NColorRoles range but stands for no assigned role, so it gets
            // no color here.
            if (r == QPalette::NoRole) {
                continue;
            }
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            // Red tells the group and green the role: Disabled (1) with Text (6) becomes (51, 61,
            // 200). The constant blue of 200 keeps these entries apart from black and from the (7,
            // 7, 7) used below. Green stays within 255 up to role 25.
            palette.setColor(group, role, QColor(1 + g * 50, 1 + r * 10, 200));
        }
    }
    return palette;
}

// otherBits replaces the default instead of adding to it, so a caller that passes it must include
// the top bit itself. SystemValue(15) is 0x8000000F, a negative int32_t.
int32_t SystemValue(uint32_t lowByte, uint32_t otherBits = 0x80000000)
{
    return static_cast<int32_t>(otherBits | lowByte);
}

} // namespace

// Qt Test runs each _data slot to fill the table for the slot of the same name. Column names and
// types must match the QFETCH lines.
class TestColorValue : public QObject
{
    Q_OBJECT

private slots:
    void plainColors_data();
    void plainColors();
    void systemColors_data();
    void systemColors();
    void everySystemIndexFollowsThePalette();
    void unknownSystemColors_data();
    void unknownSystemColors();
};

void TestColorValue::plainColors_data()
{
    QTest::addColumn<int32_t>("value");
    QTest::addColumn<QRgb>("rgb");

    QTest::newRow("black") << int32_t(0) << qRgb(0, 0, 0);
    QTest::newRow("red is the low byte") << int32_t(0x0000FF) << qRgb(255, 0, 0);
    QTest::newRow("green") << int32_t(0x00FF00) << qRgb(0, 255, 0);
    QTest::newRow("blue is the third byte") << int32_t(0xFF0000) << qRgb(0, 0, 255);
    QTest::newRow("white") << int32_t(0xFFFFFF) << qRgb(255, 255, 255);
    // Three different bytes show a swapped order: 0x56 is lowest and so red, 0x12 is third and so
    // blue.
    QTest::newRow("mixed") << int32_t(0x123456) << qRgb(0x56, 0x34, 0x12);
    // Top byte 1 to 0x7F: ignored, the low 24 bits are the color.
    QTest::newRow("top byte 0x01") << int32_t(0x01123456) << qRgb(0x56, 0x34, 0x12);
    QTest::newRow("top byte 0x02") << int32_t(0x020000FF) << qRgb(255, 0, 0);
    QTest::newRow("top byte 0x7F") << int32_t(0x7F00FF00) << qRgb(0, 255, 0);
    QTest::newRow("INT_MAX") << int32_t(0x7FFFFFFF) << qRgb(255, 255, 255);
}

void TestColorValue::plainColors()
{
    QFETCH(int32_t, value);
    QFETCH(QRgb, rgb);
    // No row expects a blue of 200, so a plain value wrongly looked up in the palette fails. qRgb
    // also sets alpha to 255, which the comparison includes.
    QCOMPARE(ColorValueToRgb(value, DistinctPalette()), rgb);
}

void TestColorValue::systemColors_data()
{
    QTest::addColumn<int32_t>("value");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");

    // A few colors a settings file is likely to name, one from each group.
    QTest::newRow("button face") << SystemValue(15) << int(QPalette::Active)
                                 << int(QPalette::Button);
    QTest::newRow("window") << SystemValue(5) << int(QPalette::Active) << int(QPalette::Base);
    QTest::newRow("window text") << SystemValue(8) << int(QPalette::Active) << int(QPalette::Text);
    QTest::newRow("inactive border")
        << SystemValue(11) << int(QPalette::Inactive) << int(QPalette::Button);
    QTest::newRow("grey text") << SystemValue(17) << int(QPalette::Disabled) << int(QPalette::Text);
    QTest::newRow("last index, menu bar")
        << SystemValue(30) << int(QPalette::Active) << int(QPalette::Window);
    // Only the low byte names the color.
    QTest::newRow("button face, all top bits")
        << SystemValue(15, 0xFFFFFF00) << int(QPalette::Active) << int(QPalette::Button);
    // The value is 0x80ABCD10, whose low byte 0x10 is index 16.
    QTest::newRow("button shadow, middle bytes set")
        << SystemValue(16, 0x80ABCD00) << int(QPalette::Active) << int(QPalette::Dark);
    QTest::newRow("INT_MIN is index 0")
        << int32_t(INT_MIN) << int(QPalette::Active) << int(QPalette::Midlight);
}

void TestColorValue::systemColors()
{
    QFETCH(int32_t, value);
    QFETCH(int, group);
    QFETCH(int, role);
    const QPalette palette = DistinctPalette();
    const QRgb expected =
        palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).rgb();
    QCOMPARE(ColorValueToRgb(value, palette), expected);
}

void TestColorValue::everySystemIndexFollowsThePalette()
{
    // The rule for each index 0 to 30 but 25: a color of the palette given,
    // whatever else is set beside the low byte, and a new color when the
    // palette changes.
    const QPalette palette = DistinctPalette();
    QSet<QRgb> paletteColors;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            paletteColors << palette.color(QPalette::ColorGroup(g), QPalette::ColorRole(r)).rgb();
        }
    }
    for (uint32_t index = 0; index <= 30; ++index) {
        if (index == 25) {
            continue;
        }
        const QRgb color = ColorValueToRgb(SystemValue(index), palette);
        QVERIFY2(paletteColors.contains(color), qPrintable(QString::number(index)));
        // 0xDEADBE00 keeps the top bit set and the low byte clear, so the index is unchanged.
        QCOMPARE(ColorValueToRgb(SystemValue(index, 0xDEADBE00), palette), color);

        // Every entry holding the color just found is repainted in a copy, so the test needs no
        // table of which group and role an index uses.
        QPalette other = palette;
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                if (palette.color(group, role).rgb() == color) {
                    other.setColor(group, role, QColor(7, 7, 7));
                }
            }
        }
        QCOMPARE(ColorValueToRgb(SystemValue(index), other), qRgb(7, 7, 7));
    }
}

// 25 is the gap inside the range and 31 the first index past its end. 0x80 would turn into index 0
// if the low byte were masked to seven bits.
void TestColorValue::unknownSystemColors_data()
{
    QTest::addColumn<int32_t>("value");
    QTest::newRow("25") << SystemValue(25);
    QTest::newRow("31") << SystemValue(31);
    QTest::newRow("0x80") << SystemValue(0x80);
    QTest::newRow("-1 (255)") << int32_t(-1);
}

void TestColorValue::unknownSystemColors()
{
    QFETCH(int32_t, value);
    const QPalette palette = DistinctPalette();
    QCOMPARE(ColorValueToRgb(value, palette), qRgb(0, 0, 0));
}

QTEST_MAIN(TestColorValue)
#include "tst_colorvalue.moc"
