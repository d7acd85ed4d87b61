// The tool bar icons, the site banner and the application icon.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Coverage
{
    int transparent = 0;
    int opaque = 0;
};

Coverage coverage(const QImage &img)
{
    Coverage c;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(argb.pixel(x, y));
            c.transparent += a == 0 ? 1 : 0;
            c.opaque += a == 255 ? 1 : 0;
        }
    }
    return c;
}

double meanDifference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < pa.height(); ++y) {
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb ca = pa.pixel(x, y), cb = pb.pixel(x, y);
            sum += std::abs(qRed(ca) - qRed(cb)) + std::abs(qGreen(ca) - qGreen(cb)) +
                   std::abs(qBlue(ca) - qBlue(cb)) + std::abs(qAlpha(ca) - qAlpha(cb));
        }
    }
    return sum / (4.0 * pa.width() * pa.height());
}

} // namespace

class UiArtTest : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void banner();
    void gridIconReadsOnLightAndDarkBars_data();
    void gridIconReadsOnLightAndDarkBars();
    void largeAppIconMatchesSmallOnes_data();
    void largeAppIconMatchesSmallOnes();
    void scaledVersions_data();
    void scaledVersions();
    void scalableIcon();
};

void UiArtTest::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("cutOut"); // drawn on a transparent background

    const QSize icon(23, 24);
    for (const char *name : {"new", "open", "save", "refresh", "grid"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << icon
                            << true;
    QTest::newRow("banner") << QStringLiteral(":/banner.png") << QSize(88, 31) << false;
    QTest::newRow("app icon 32") << QStringLiteral(":/appicon-32.png") << QSize(32, 32) << true;
    QTest::newRow("app icon 48") << QStringLiteral(":/appicon-48.png") << QSize(48, 48) << true;
    QTest::newRow("app icon 256, for the desktop menu")
        << QStringLiteral(VTME_RES_DIR "/appicon-256.png") << QSize(256, 256) << true;
}

void UiArtTest::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, cutOut);
    const QImage img(path);
    QVERIFY2(!img.isNull(), qPrintable(path));
    QCOMPARE(img.size(), size);
    const Coverage c = coverage(img);
    const int all = size.width() * size.height();
    if (cutOut) {
        // A shape on nothing: clear corners, and a drawing that fills a good part.
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        QVERIFY2(c.transparent >= all / 10, QByteArray::number(c.transparent));
        QVERIFY2(c.opaque >= all / 8, QByteArray::number(c.opaque));
    } else {
        QCOMPARE(c.opaque, all);
    }
}

// A blue field above a dark strip, with white slogan pixels.
void UiArtTest::banner()
{
    const QImage img(QStringLiteral(":/banner.png"));
    QVERIFY(!img.isNull());
    int whites = 0, blues = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 30; x < 88; ++x) {
            const QRgb c = img.pixel(x, y);
            whites += (c & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
            blues += qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 30 ? 1 : 0;
        }
    }
    QVERIFY2(whites >= 60, QByteArray::number(whites));
    QVERIFY2(blues >= 58 * 20 / 2, QByteArray::number(blues));
    // The strip: mostly dark, with the light pixels of the site name.
    int dark = 0, light = 0;
    for (int y = 24; y < 31; ++y) {
        for (int x = 0; x < 88; ++x) {
            dark += qGray(img.pixel(x, y)) < 64 ? 1 : 0;
            light += qGray(img.pixel(x, y)) > 160 ? 1 : 0;
        }
    }
    QVERIFY2(dark >= 88 * 7 * 2 / 3, QByteArray::number(dark));
    QVERIFY2(light >= 40, QByteArray::number(light));
}

void UiArtTest::gridIconReadsOnLightAndDarkBars_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QColor>("bar");
    // Fusion's light tool bar, and the grey of a dark palette for it.
    for (const auto &[name, bar] : {std::pair{"light", QColor(0xEF, 0xEF, 0xEF)},
                                    std::pair{"dark", QColor(0x35, 0x35, 0x35)}}) {
        for (const int scale : {1, 2, 3}) {
            const QString file =
                scale == 1 ? QStringLiteral("grid.png") : QStringLiteral("grid@%1x.png").arg(scale);
            QTest::addRow("%s bar, %dx", name, scale)
                << QStringLiteral(VTME_RES_DIR "/icons/") + file << scale << bar;
        }
    }
}

// The icon laid on the bar: enough of its pixels stand far off the bar's grey, in
// the shape of the four lines (so in every row and column they cross).
void UiArtTest::gridIconReadsOnLightAndDarkBars()
{
    QFETCH(QString, path);
    QFETCH(int, scale);
    QFETCH(QColor, bar);
    QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(23, 24) * scale);
    QImage shown(icon.size(), QImage::Format_RGB32);
    icon.setDevicePixelRatio(1); // device pixels onto device pixels
    shown.fill(bar);
    QPainter(&shown).drawImage(0, 0, icon);

    const auto standsOut = [&](int x, int y) {
        return std::abs(qGray(shown.pixel(x, y)) - qGray(bar.rgb())) >= 100;
    };
    int standOut = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            standOut += standsOut(x, y) ? 1 : 0;
    // About the pixels of the four dark lines alone.
    QVERIFY2(standOut >= 60 * scale * scale, QByteArray::number(standOut));
    // Each vertical line, with its shadow and edge, reads all along but where it
    // crosses the dark middle of a horizontal one.
    for (const int v : {8, 14}) {
        int rows = 0;
        for (int y = 0; y < shown.height(); ++y) {
            bool seen = false;
            for (int x = (v - 1) * scale; x < (v + 3) * scale; ++x)
                seen = seen || standsOut(x, y);
            rows += seen ? 1 : 0;
        }
        QVERIFY2(rows >= 16 * scale, QByteArray::number(rows));
    }
}

void UiArtTest::largeAppIconMatchesSmallOnes_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("32") << QStringLiteral(":/appicon-32.png");
    QTest::newRow("48") << QStringLiteral(":/appicon-48.png");
    // The sizes installed for the desktop.
    for (const int size : {16, 24, 64, 128, 512})
        QTest::newRow(QByteArray::number(size).constData())
            << QStringLiteral(VTME_RES_DIR "/appicon-%1.png").arg(size);
}

// The desktop menu's icon is the same drawing as the window's, only larger.
// Compared coarsely: the small sizes are fitted to the pixel grid by hand, while
// the same drawing mirrored differs by about twice the limit.
void UiArtTest::largeAppIconMatchesSmallOnes()
{
    QFETCH(QString, path);
    const QImage small(path);
    const QImage large(QStringLiteral(VTME_RES_DIR "/appicon-256.png"));
    QVERIFY(!small.isNull() && !large.isNull());
    // Half the small icon's size at most: the 16-pixel icon is all fitting.
    const int grid = std::min(16, small.width() / 2);
    const auto coarse = [grid](const QImage &img) {
        return img.scaled(grid, grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double diff = meanDifference(coarse(small), coarse(large));
    QVERIFY2(diff < 36.0, QByteArray::number(diff));
}

void UiArtTest::scaledVersions_data()
{
    QTest::addColumn<QString>("stem");
    for (const char *name : {"new", "open", "save", "refresh", "grid"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1").arg(QLatin1String(name));
    QTest::newRow("banner") << QStringLiteral(":/banner");
    QTest::newRow("app icon 32") << QStringLiteral(":/appicon-32");
    QTest::newRow("app icon 48") << QStringLiteral(":/appicon-48");
}

// The 2x and 3x drawings for scaled screens: exactly 2 and 3 times the size,
// sharp (every pixel fully clear or fully opaque, in a colour of the 1x
// drawing: no smoothing) and the same picture as the 1x one.
void UiArtTest::scaledVersions()
{
    QFETCH(QString, stem);
    const QImage one = QImage(stem + ".png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!one.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            colours.insert(one.pixel(x, y));
    for (const int scale : {2, 3}) {
        const QImage big = QImage(stem + QStringLiteral("@%1x.png").arg(scale))
                               .convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!big.isNull(), qPrintable(QString::number(scale)));
        QCOMPARE(big.size(), one.size() * scale);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x) {
                const QRgb c = big.pixel(x, y);
                QVERIFY2(qAlpha(c) == 0 || colours.contains(c),
                         qPrintable(QStringLiteral("@%1x at %2,%3").arg(scale).arg(x).arg(y)));
            }
        const QImage back = big.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double diff = meanDifference(back, one);
        QVERIFY2(diff < 12.0, QByteArray::number(diff));
    }
}

// The scalable icon: an SVG document of 256 units drawn from the same shapes.
void UiArtTest::scalableIcon()
{
    QFile file(QStringLiteral(VTME_RES_DIR "/appicon.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int paths = 0;
    QString viewBox;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("svg"))
            viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
        if (xml.name() == QLatin1String("path")) {
            ++paths;
            QVERIFY(!xml.attributes().value(QLatin1String("d")).isEmpty());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(viewBox, QString("0 0 256 256"));
    QVERIFY2(paths >= 12, QByteArray::number(paths)); // page, flap, frame, handles, line, pencil
}

QTEST_APPLESS_MAIN(UiArtTest)
#include "tst_uiart.moc"
