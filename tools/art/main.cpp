// Draws the editor's art into a resource folder, and optionally a contact sheet
// and a test map for looking at it:
//   vtme_art <res folder> [<preview folder>]
// The output is the same, byte for byte, on every run.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

#include "appicon.h"
#include "banner.h"
#include "icons.h"
#include "preview.h"
#include "tileart.h"

#ifndef VTME_SITE_NAME
#define VTME_SITE_NAME "www.wexal.example"
#endif

namespace {

bool save(const QImage &img, const QString &path)
{
    if (img.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "vtme_art: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vtme_art <res folder> [<preview folder>]\n");
        return 2;
    }
    using namespace vtme::art;
    const QDir res(QString::fromLocal8Bit(argv[1]));
    if (!res.mkpath(QStringLiteral("tiles")) || !res.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "vtme_art: cannot create folders in %s\n", argv[1]);
        return 1;
    }

    ArtSet art;
    art.tiles = drawTiles();
    art.icons = {drawNewIcon(), drawOpenIcon(), drawSaveIcon(), drawRefreshIcon(), drawGridIcon()};
    art.banner = drawBanner(QStringLiteral(VTME_SITE_NAME));
    art.appIcons = {drawAppIcon(32), drawAppIcon(48), drawAppIcon(256)};

    bool ok = true;
    for (int i = 0; i < static_cast<int>(art.tiles.size()); ++i)
        ok &=
            save(art.tiles[i],
                 res.filePath(QStringLiteral("tiles/tile%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    const char *iconNames[] = {"new", "open", "save", "refresh", "grid"};
    for (int i = 0; i < 5; ++i)
        ok &= save(art.icons[i],
                   res.filePath(QStringLiteral("icons/%1.png").arg(QLatin1String(iconNames[i]))));
    ok &= save(art.banner, res.filePath(QStringLiteral("banner.png")));
    for (const QImage &icon : art.appIcons)
        ok &= save(icon, res.filePath(QStringLiteral("appicon-%1.png").arg(icon.width())));

    if (argc == 3) {
        const QDir preview(QString::fromLocal8Bit(argv[2]));
        if (!preview.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "vtme_art: cannot create %s\n", argv[2]);
            return 1;
        }
        ok &= save(drawContactSheet(art), preview.filePath(QStringLiteral("contact-sheet.png")));
        ok &= save(drawTestMap(art.tiles, 2), preview.filePath(QStringLiteral("test-map.png")));
    }
    return ok ? 0 : 1;
}
