#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

namespace vtme {

// Icons of pixel art that stay sharp on every screen. An icon holds versions of
// one picture drawn at whole scales (1x, 2x, 3x ...). For the device size a
// button asks for, the version of the largest scale not above the screen's is
// taken and enlarged by nearest neighbour: at a whole scale every art pixel
// becomes an exact square block, at 1.25 or 1.5 pixels repeat unevenly, and no
// color ever appears that is not in the art. Qt's own icons would smooth it.
QIcon PixelArtIcon(const QList<QImage> &versions);

// The icon of one embedded picture, `path` itself (".../new.png") and the
// "@2x" and "@3x" files beside it, those that exist: the design is read now,
// each larger version only when a screen of its scale first shows the icon.
QIcon PixelArtIconOfArt(const QString &path);

// The versions of one embedded picture: `path` itself (".../new.png") and the
// "@2x" and "@3x" files beside it, those that exist.
QList<QImage> ArtVersions(const QString &path);

// An image scaled by nearest neighbour to `size` (source pixel under the
// center of each target pixel).
QImage NearestScaled(const QImage &image, QSize size);

} // namespace vtme
