// The PNG encoder: pictures that decode to the pixels given (any row stride,
// a palette up to 256 colors, RGB beyond), with no row filter at zlib's
// fastest level, and
// vtme-render loading no image plugin of Qt's to write them.
#include "mergemaps.h"
#include "render/pngencode.h"
#include "renderrun.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace vtme::test;

namespace {

struct Png
{
    bool valid = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
    QByteArray zlib; // every IDAT's data, joined
};

Png ParsePng(const QByteArray &bytes)
{
    Png png;
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return png;
    }
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const QByteArray data = bytes.mid(at + 8, length);
        if (type == "IHDR") {
            png.width = int(qFromBigEndian<quint32>(data.constData()));
            png.height = int(qFromBigEndian<quint32>(data.constData() + 4));
            png.bitDepth = quint8(data[8]);
            png.colorType = quint8(data[9]);
        } else if (type == "IDAT") {
            png.zlib += data;
        } else if (type == "IEND") {
            png.valid = true;
        }
        at += 12 + length;
    }
    return png;
}

// The filter byte of every row that is not 0 (none), as "row: filter"; or
// the trouble with the data.
QStringList FilteredRows(const Png &png)
{
    const qsizetype rowBytes = 1 + qsizetype(png.width) * (png.colorType == 3 ? 1 : 3);
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(rowBytes * png.height), sized.data());
    const QByteArray raw = qUncompress(sized + png.zlib);
    if (raw.size() != rowBytes * png.height) {
        return {QStringLiteral("%1 bytes of image data").arg(raw.size())};
    }
    QStringList filtered;
    for (int y = 0; y < png.height; ++y) {
        if (raw[y * rowBytes] != 0) {
            filtered << QStringLiteral("%1: %2").arg(y).arg(int(raw[y * rowBytes]));
        }
    }
    return filtered;
}

// zlib's header: deflate (CM 8) and FLEVEL 0, the mark of levels 0 and 1;
// libpng narrows the window of a small picture, so CINFO may vary.
bool FastestDeflate(const QByteArray &zlib)
{
    return zlib.size() >= 2 && (quint8(zlib[0]) & 0x0F) == 8 && (quint8(zlib[1]) >> 6) == 0;
}

} // namespace

class TestRenderPng : public QObject
{
    Q_OBJECT

private slots:
    void encodesAnyStride_data();
    void encodesAnyStride();
    void noFilterFastestLevel_data();
    void noFilterFastestLevel();
    void loadsNoImagePlugin();
};

void TestRenderPng::encodesAnyStride_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padWords");
    QTest::addColumn<int>("colors");
    QTest::addColumn<int>("colorType"); // 3 palette, 2 RGB
    QTest::newRow("one pixel") << 1 << 1 << 0 << 1 << 3;
    QTest::newRow("rows padded") << 7 << 5 << 3 << 35 << 3;
    QTest::newRow("256 colors") << 32 << 8 << 0 << 256 << 3;
    QTest::newRow("257 colors") << 257 << 1 << 0 << 257 << 2;
    QTest::newRow("map size, many colors") << 832 << 608 << 0 << 832 * 608 << 2;
}

void TestRenderPng::encodesAnyStride()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padWords);
    QFETCH(int, colors);
    QFETCH(int, colorType);
    const int stride = width + padWords;
    std::vector<uint32_t> pixels(std::size_t(stride * height));
    QImage expected(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            // Colors that share bytes and hash slots, in runs and alone; the
            // padding holds what a wrong stride would show.
            const uint32_t n = uint32_t(y * width + x) % uint32_t(colors);
            const uint32_t rgb =
                x < width ? 0xFF000000u | ((n * 0x010101u) ^ (n << 10)) : 0xFFFF00FFu;
            pixels[std::size_t(y * stride + x)] = rgb;
            if (x < width) {
                expected.setPixel(x, y, rgb);
            }
        }
    }
    const std::string png =
        vtme::render::EncodePngRgb32(pixels.data(), width, height, std::size_t(stride) * 4);
    const QByteArray bytes = QByteArray::fromStdString(png);
    const Png parsed = ParsePng(bytes);
    QCOMPARE(parsed.colorType, colorType);
    QVERIFY2(FastestDeflate(parsed.zlib), parsed.zlib.left(2).toHex().constData());
    QCOMPARE(FilteredRows(parsed), QStringList());
    const QImage decoded = DecodePng(bytes);
    QCOMPARE(decoded.size(), QSize(width, height));
    QCOMPARE(decoded, expected);
    // The same pixels give the same bytes, even where the alpha byte differs.
    for (uint32_t &pixel : pixels) {
        pixel &= 0x00FFFFFFu;
    }
    QCOMPARE(vtme::render::EncodePngRgb32(pixels.data(), width, height, std::size_t(stride) * 4),
             png);
}

void TestRenderPng::noFilterFastestLevel_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("grid, scale 3") << QStringList{"--grid", "--scale", "3"};
}

void TestRenderPng::noFilterFastestLevel()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Cells cells = Filled();
    for (int k = 0; k < Cols * Rows; ++k) {
        cells[std::size_t(k)] = k % 21 - 1;
    }
    QVERIFY(WriteFile(dir.filePath("m.map"), EditorBytes(cells)));
    const RenderRun run = RunRender(options + QStringList{dir.filePath("m.map"), "-"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const Png png = ParsePng(run.out);
    QVERIFY(png.valid);
    const int scale = options.contains("--scale") ? 3 : 1;
    QCOMPARE(png.width, 832 * scale);
    QCOMPARE(png.height, 608 * scale);
    QCOMPARE(png.bitDepth, 8);
    QCOMPARE(png.colorType, 3); // a palette: tile art has a few dozen colors
    QVERIFY2(FastestDeflate(png.zlib), png.zlib.left(2).toHex().constData());
    QCOMPARE(FilteredRows(png), QStringList());
    QVERIFY(!DecodePng(run.out).isNull());
}

// Whatever processes vtme-render starts inherit LD_DEBUG, so their loads show too.
void TestRenderPng::loadsNoImagePlugin()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteFile(dir.filePath("m.map"), EditorBytes(Filled())));
    QProcess process;
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert("LD_DEBUG", "libs");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VTME_RENDER), {dir.filePath("m.map"), dir.filePath("m.png")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray log = process.readAllStandardError();
    QVERIFY2(log.contains("calling init: ") && log.contains("libpng16"),
             "LD_DEBUG gave no list of loaded libraries");
    QByteArrayList plugins;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains("calling init: ") && line.contains("/imageformats/")) {
            plugins << line.mid(line.indexOf("calling init: ") + 14);
        }
    }
    QCOMPARE(plugins, QByteArrayList());
    QVERIFY(!LoadPng(dir.filePath("m.png")).isNull());
}

QTEST_GUILESS_MAIN(TestRenderPng)
#include "tst_renderpng.moc"
