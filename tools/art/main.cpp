// Draws the editor's art into a resource folder, and optionally a contact sheet
// and a test map for looking at it:
//   vtme_art <res folder> [<preview folder>]
// The output is the same, byte for byte, on every run.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <utility>

#include "appicon.h"
#include "banner.h"
#include "icons.h"
#include "preview.h"
#include "tileart.h"

#ifndef VTME_SITE_NAME
// Used only when the build doesn't define a name of its own; it has to be a string literal,
// because QStringLiteral takes it below.
#define VTME_SITE_NAME "www.wexal.example"
#endif

namespace {

// Reports a failure and returns false without stopping, so the caller decides what a failed file
// means for the run.
bool Save(const QImage &img, const QString &path)
{
    if (img.save(path, "PNG")) {
        return true;
    }
    std::fprintf(stderr, "vtme_art: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

// Exit codes: 2 for wrong usage, 1 when a folder or file couldn't be written, 0 when everything
// was.
int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vtme_art <res folder> [<preview folder>]\n");
        return 2;
    }
    using namespace vtme::art;
    const QDir res(QString::fromLocal8Bit(argv[1]));
    // mkpath creates missing parents too, so this also makes the resource folder itself.
    if (!res.mkpath(QStringLiteral("tiles")) || !res.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "vtme_art: cannot create folders in %s\n", argv[1]);
        return 1;
    }

    // The 1x art, gathered once for the preview sheets. Of these images only the tiles are saved
    // from here; the rest are drawn again for each scale below.
    ArtSet art;
    art.tiles = DrawTiles();
    art.icons = {DrawNewIcon(), DrawOpenIcon(), DrawSaveIcon(), DrawRefreshIcon(), DrawGridIcon()};
    art.banner = DrawBanner(QStringLiteral(VTME_SITE_NAME));
    art.appIcons = {DrawAppIcon(32), DrawAppIcon(48), DrawAppIcon(256)};

    bool ok = true;
    // The number is padded to two digits, so tile 7 becomes tile07.png. &= still evaluates its
    // right side after a failure, so one bad file doesn't keep the others from being written.
    for (int i = 0; i < static_cast<int>(art.tiles.size()); ++i) {
        ok &=
            Save(art.tiles[i],
                 res.filePath(QStringLiteral("tiles/tile%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }

    // What the window shows comes at 1x, 2x and 3x ("name@2x.png"), for
    // screens of those pixel ratios.
    const auto suffix = [](int scale) {
        return scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    };
    using IconDrawing = QImage (*)(int);
    // A function pointer doesn't carry default arguments, so the scale must be passed on each call
    // through it.
    const std::pair<const char *, IconDrawing> icons[] = {{"new", DrawNewIcon},
                                                          {"open", DrawOpenIcon},
                                                          {"save", DrawSaveIcon},
                                                          {"refresh", DrawRefreshIcon},
                                                          {"grid", DrawGridIcon}};
    for (int scale = 1; scale <= 3; ++scale) {
        for (const auto &[name, draw] : icons) {
            ok &=
                Save(draw(scale),
                     res.filePath(
                         QStringLiteral("icons/%1%2.png").arg(QLatin1String(name), suffix(scale))));
        }
        ok &= Save(DrawBanner(QStringLiteral(VTME_SITE_NAME), scale),
                   res.filePath(QStringLiteral("banner%1.png").arg(suffix(scale))));
        for (const int size : {32, 48}) {
            ok &=
                Save(DrawAppIcon(size, scale),
                     res.filePath(QStringLiteral("appicon-%1%2.png").arg(size).arg(suffix(scale))));
        }
    }
    // The sizes installed for the desktop (32 and 48 are the window's, above), and
    // the scalable drawing.
    for (const int size : {VTME_ICON_SIZES}) {
        // The scale loop has already written these two under the same file names.
        if (size != 32 && size != 48) {
            ok &= Save(DrawAppIcon(size), res.filePath(QStringLiteral("appicon-%1.png").arg(size)));
        }
    }
    QFile svg(res.filePath(QStringLiteral("appicon.svg")));
    const QByteArray svgText = DrawAppIconSvg();
    // A short write counts as a failure as well. Without the Text flag no line ending is
    // translated, which keeps the bytes the same on every platform.
    if (!svg.open(QIODevice::WriteOnly) || svg.write(svgText) != svgText.size()) {
        std::fprintf(stderr, "vtme_art: cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }

    if (argc == 3) {
        const QDir preview(QString::fromLocal8Bit(argv[2]));
        // The path "." stands for the preview folder itself. If it can't be made the run ends with
        // 1, though the resource files are already written by then.
        if (!preview.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "vtme_art: cannot create %s\n", argv[2]);
            return 1;
        }
        ok &= Save(DrawContactSheet(art), preview.filePath(QStringLiteral("contact-sheet.png")));
        ok &= Save(DrawTestMap(art.tiles, 2), preview.filePath(QStringLiteral("test-map.png")));
    }
    return ok ? 0 : 1;
}
