#include "app/pixelicon.h"

#include "view/artpng.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vtme {

namespace {

constexpr int MaxArtScale = 3;

// One version of the picture: its whole scale, and where it is read from
// when it is not read yet (an empty path: given as an image).
struct ArtVersion
{
    int scale = 1;
    QString path;
    QImage image;
};

QImage ReadVersion(const QString &path)
{
    QImage version = ReadArtPng(path);
    // Plain pixels: the reader takes "@2x" for a pixel ratio, but who shows
    // the picture decides that.
    version.setDevicePixelRatio(1.0);
    return version;
}

class PixelIconEngine : public QIconEngine
{
public:
    // versions[0] is the design, read; the others by rising scale.
    explicit PixelIconEngine(QList<ArtVersion> versions) : mVersions(std::move(versions)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap shown = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        painter->drawPixmap(rect, shown);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The design size, shrunk to fit where the space is smaller.
        return isNull() ? QSize() : designSize().boundedTo(size);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (isNull() || size.isEmpty()) {
            return {};
        }
        // The design size in device pixels, shrunk to fit the space.
        const QSize device = (QSizeF(designSize()) * std::max(scale, 0.01))
                                 .toSize()
                                 .boundedTo(size)
                                 .expandedTo(QSize(1, 1));
        const QImage &version = versionFor(scale);
        if (mode == QIcon::Disabled) {
            // Made by whatever style the application has now: not kept.
            QStyleOption option;
            return QApplication::style()->generatedIconPixmap(
                mode, QPixmap::fromImage(NearestScaled(version, device)), &option);
        }
        // Every button repaint asks again: the scaled and converted pixels are
        // kept per version and size (a few of them at most).
        const Shown key{version.cacheKey(), device};
        for (const auto &[made, pixmap] : mShown) {
            if (made.version == key.version && made.size == key.size) {
                return pixmap;
            }
        }
        QPixmap out = QPixmap::fromImage(NearestScaled(version, device));
        mShown.emplace_back(key, out);
        return out;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const ArtVersion &version : mVersions) {
            sizes << (version.image.isNull() ? designSize() * version.scale : version.image.size());
        }
        return sizes;
    }

    QIconEngine *clone() const override { return new PixelIconEngine(mVersions); }
    QString key() const override { return QStringLiteral("vtme-pixel-art"); }
    bool isNull() override { return mVersions.isEmpty(); }

    void virtual_hook(int id, void *data) override
    {
        if (id == ScaledPixmapHook) {
            auto *arg = static_cast<ScaledPixmapArgument *>(data);
            arg->pixmap = scaledPixmap(arg->size, arg->mode, arg->state, arg->scale);
            return;
        }
        if (id == IsNullHook) {
            *static_cast<bool *>(data) = isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    QSize designSize() const { return mVersions.front().image.size(); }

    // The version of the largest whole scale not above `scale`: enlarging it
    // repeats pixels and never drops one. A version not read yet is read now;
    // one that cannot be read gives way to the next smaller.
    const QImage &versionFor(qreal scale)
    {
        for (qsizetype i = mVersions.size() - 1; i > 0; --i) {
            ArtVersion &version = mVersions[i];
            if (version.scale > scale + 1e-6) {
                continue;
            }
            if (version.image.isNull() && !version.path.isEmpty()) {
                version.image = ReadVersion(version.path);
                version.path.clear();
            }
            if (!version.image.isNull()) {
                return version.image;
            }
        }
        return mVersions.front().image;
    }

    struct Shown
    {
        qint64 version = 0;
        QSize size;
    };
    QList<ArtVersion> mVersions;
    std::vector<std::pair<Shown, QPixmap>> mShown;
};

} // namespace

QImage NearestScaled(const QImage &image, QSize size)
{
    if (image.size() == size) {
        return image;
    }
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int sy = static_cast<int>((y + 0.5) * source.height() / size.height());
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            dst[x] = src[static_cast<int>((x + 0.5) * source.width() / size.width())];
        }
    }
    return out;
}

QIcon PixelArtIcon(const QList<QImage> &versions)
{
    QList<QImage> usable;
    for (const QImage &version : versions) {
        if (!version.isNull()) {
            usable << version;
        }
    }
    std::sort(usable.begin(), usable.end(),
              [](const QImage &a, const QImage &b) { return a.width() < b.width(); });
    QList<ArtVersion> art;
    for (const QImage &version : usable) {
        art << ArtVersion{version.width() / usable.front().width(), QString(), version};
    }
    return QIcon(new PixelIconEngine(art));
}

QIcon PixelArtIconOfArt(const QString &path)
{
    const QImage design = ReadArtPng(path);
    if (design.isNull()) {
        return QIcon(new PixelIconEngine({}));
    }
    QList<ArtVersion> art{ArtVersion{1, QString(), design}};
    const QString stem = path.chopped(4); // ".png"
    for (int scale = 2; scale <= MaxArtScale; ++scale) {
        const QString file = stem + QStringLiteral("@%1x.png").arg(scale);
        if (QFile::exists(file)) {
            art << ArtVersion{scale, file, QImage()};
        }
    }
    return QIcon(new PixelIconEngine(art));
}

QList<QImage> ArtVersions(const QString &path)
{
    QList<QImage> versions{ReadArtPng(path)};
    const QString stem = path.chopped(4); // ".png"
    for (int scale = 2; scale <= MaxArtScale; ++scale) {
        QImage version = ReadVersion(stem + QStringLiteral("@%1x.png").arg(scale));
        if (!version.isNull()) {
            versions << version;
        }
    }
    return versions;
}

} // namespace vtme
