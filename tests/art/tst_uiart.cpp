// The tool bar icons, the site banner and the application icon.

#include <QImage>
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
    void largeAppIconMatchesSmallOnes_data();
    void largeAppIconMatchesSmallOnes();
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

void UiArtTest::largeAppIconMatchesSmallOnes_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("32") << QStringLiteral(":/appicon-32.png");
    QTest::newRow("48") << QStringLiteral(":/appicon-48.png");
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
    const auto coarse = [](const QImage &img) {
        return img.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double diff = meanDifference(coarse(small), coarse(large));
    QVERIFY2(diff < 36.0, QByteArray::number(diff));
}

QTEST_APPLESS_MAIN(UiArtTest)
#include "tst_uiart.moc"
