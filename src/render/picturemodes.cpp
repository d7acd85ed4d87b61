#include "render/picturemodes.h"

#include "io/fileerrors.h"
#include "io/replacefile.h"
#include "io/safesave.h"
#include "map/mapgrid.h"
#include "render/drawahead.h"
#include "render/gallery.h"
#include "render/mapinput.h"
#include "render/options.h"
#include "render/outnames.h"
#include "render/output.h"
#include "render/outputguard.h"
#include "render/picture.h"
#include "render/picturesettings.h"
#include "render/report.h"
#include "render/systempalette.h"
#include "render/textmodes.h"
#include "render/tiledcommands.h"
#include "view/tileset.h"

#include <optional>

namespace vtme::render {

namespace {

void WritePicture(const std::string &path, const QImage &image)
{
    const std::string png = EncodePng(image);
    if (IsStdStream(path)) {
        Out(png);
        return;
    }
    // Through a temporary file and a rename: never a torn picture over an old one.
    NamingFile(path, [&] { SaveFile(path, png, "picture"); });
}

// What a mode reads besides its maps.
std::vector<std::string> WithSettings(std::vector<std::string> inputs, const Options &options)
{
    if (options.settingsFile) {
        inputs.push_back(*options.settingsFile);
    }
    return inputs;
}

int RenderOne(const Options &options)
{
    const std::string &png = options.operands[1];
    RefuseMapName(png, "picture");
    RefuseSameFiles(WithSettings({options.operands[0]}, options), {png});
    const PictureOptions picture = ResolvePicture(options);
    MapGrid map;
    ReadMapFrom(options.operands[0], map);
    const TileSet tiles;
    WritePicture(png, RenderPicture(map, picture, tiles));
    return ExitOk;
}

int RenderMany(const Options &options)
{
    // Every name is settled before the first picture is written.
    const OutNames out = SettleOutNames(options.outDir, options.operands, ".png", "drawn");
    RefuseSameFiles(WithSettings(options.operands, options), out.paths);
    const PictureOptions picture = ResolvePicture(options);
    MakeOutFolder(options.outDir);

    if (picture.grid && picture.gridColor < 0) {
        SystemPalette(); // the toolkit starts here, never in a worker
    }
    const TileSet tiles;
    // Maps are read, drawn and encoded on other cores while this thread writes
    // the pictures and reports, in the order given.
    int status = ExitOk;
    DrawAhead(options.operands, picture, tiles, [&](std::size_t i, const DrawnMap &drawn) {
        try {
            if (drawn.error) {
                throw *drawn.error;
            }
            // The name in that folder itself is replaced, never followed: a link
            // planted there by someone else leads nowhere.
            NamingFile(out.paths[i],
                       [&] { ReplaceInFolder(options.outDir, out.names[i], drawn.png); });
        } catch (const FileError &error) {
            Report(error);
            status = ExitFailed;
        }
    });
    return status;
}

int DiffPicture(const Options &options)
{
    const std::string &png = options.operands[2];
    RefuseMapName(png, "picture");
    RefuseSameFiles(WithSettings({options.operands[0], options.operands[1]}, options), {png});
    const PictureOptions picture = ResolvePicture(options);
    const MapPair maps = ReadMapPair(options);
    const std::vector<CellChange> changes = DiffMaps(maps.before, maps.after);
    const TileSet tiles;
    WritePicture(png, RenderPicture(maps.after, picture, tiles, changes));
    // The picture has standard output: the list must not run into it.
    return PrintChanges(changes, IsStdStream(png));
}

// --merge with a PNG: the merged map with the conflicting cells framed.
int MergePicture(const Options &options)
{
    // OURS is replaced by design; the picture must be none of the three.
    const std::string &png = options.operands[3];
    RefuseMapName(png, "picture");
    RefuseSameFiles(
        WithSettings({options.operands[0], options.operands[1], options.operands[2]}, options),
        {png});
    const PictureOptions picture = ResolvePicture(options);
    const std::optional<MergeInput> maps = ReadMergeMaps(options);
    if (!maps) {
        return ExitUsage;
    }
    const MapMerge merge = MergeMaps(maps->base, maps->ours, maps->theirs);
    std::vector<CellChange> frames;
    for (const MergeConflict &conflict : merge.conflicts) {
        frames.push_back({conflict.c, conflict.r, conflict.ours, conflict.theirs});
    }
    const TileSet tiles;
    // The picture first: when it fails, nothing is written.
    WritePicture(png, RenderPicture(merge.merged, picture, tiles, frames));
    return FinishMerge(options, merge);
}

} // namespace

int PictureModes::run(const Options &options)
{
    switch (options.mode) {
    case Mode::Render:
        return RenderOne(options);
    case Mode::OutDir:
        return RenderMany(options);
    case Mode::Diff:
        return DiffPicture(options);
    case Mode::Merge:
        return MergePicture(options);
    case Mode::Export:
        return ExportMaps(options);
    case Mode::Import:
        return ImportMap(options);
    case Mode::Gallery:
        return RenderGallery(options);
    default:
        break;
    }
    return ExitFailed;
}

} // namespace vtme::render
