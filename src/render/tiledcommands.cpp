#include "render/tiledcommands.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/paths.h"
#include "io/replacefile.h"
#include "io/safesave.h"
#include "map/mapfile.h"
#include "map/mapgrid.h"
#include "render/folderentry.h"
#include "render/mapinput.h"
#include "render/outnames.h"
#include "render/output.h"
#include "render/outputguard.h"
#include "render/picture.h"
#include "render/report.h"
#include "tiled/tiledexport.h"
#include "tiled/tiledformat.h"
#include "tiled/tiledimport.h"
#include "view/tileset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vtme::render {

namespace {

// Any mode value but tmx gives TMJ, so the caller must have checked it.
std::string ExportBytes(const Options &options, const MapGrid &map)
{
    const std::string source(tiled::TsxFileName);
    return options.modeValue == "tmx" ? tiled::ExportTmx(map, source)
                                      : tiled::ExportTmj(map, source);
}

bool Exists(const std::string &path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The TSX and PNG in folder, each written only when its content differs, so
// that a run over unchanged maps leaves them (and their times) as they were.
// When one cannot be written, the files of the two that this call created are
// removed again.
void WriteTileset(const std::string &folder)
{
    const TileSet tiles;
    const std::pair<std::string_view, std::string> files[] = {
        {tiled::TsxFileName, tiled::ExportTsx(std::string(tiled::PngFileName))},
        {tiled::PngFileName, EncodePng(TilesetPicture(tiles))},
    };
    std::vector<std::string> created;
    try {
        for (const auto &[name, bytes] : files) {
            const std::string path = JoinPath(folder, name);
            NamingFile(path, [&, &name = name, &bytes = bytes] {
                if (!FolderEntryHolds(folder, std::string(name), bytes)) {
                    const bool fresh = !Exists(path);
                    ReplaceInFolder(folder, std::string(name), bytes);
                    if (fresh) {
                        created.push_back(path);
                    }
                }
            });
        }
    } catch (...) {
        for (const std::string &path : created) {
            ::unlink(path.c_str());
        }
        throw;
    }
}

// OUT may not be a file that the same run writes as the tileset: by its name
// (the tileset goes into OUT's folder) or through a link to either of them.
void RefuseTilesetAsOutput(const std::string &out, const std::string &folder)
{
    const std::string base = out.substr(out.rfind('/') + 1);
    for (const std::string_view name : {tiled::TsxFileName, tiled::PngFileName}) {
        if (base == name) {
            throw UsageError("'" + out + "' is the tileset that --export writes beside it");
        }
    }
    RefuseSameFiles({JoinPath(folder, tiled::TsxFileName), JoinPath(folder, tiled::PngFileName)},
                    {out});
}

} // namespace

QImage TilesetPicture(const TileSet &tiles)
{
    QImage image(tiled::TilesetCount * TileSize, TileSize, QImage::Format_RGB32);
    for (int32_t id = 0; id < tiled::TilesetCount; ++id) {
        // prepared(19) is the picture of a value without a tile.
        const QImage tile = tiles.prepared(id).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < TileSize; ++y) {
            // Both images have 4 bytes a pixel, so whole rows can be copied: row y of tile 3
            // starts at byte 3 * 32 * 4 = 384 of the strip's row y.
            std::memcpy(image.scanLine(y) + std::size_t(id) * TileSize * sizeof(QRgb),
                        tile.constScanLine(y), TileSize * sizeof(QRgb));
        }
    }
    return image;
}

int ExportMaps(const Options &options)
{
    const std::string &format = options.modeValue;
    if (format != "tmx" && format != "tmj") {
        throw UsageError("--export: '" + format + "' is not tmx or tmj");
    }
    const std::string extension = "." + format;
    if (options.outDir.empty()) {
        if (options.operands.size() != 2) {
            throw UsageError("--export takes MAP OUT, or --out-dir DIR and MAPs");
        }
        const std::string &mapPath = options.operands[0];
        const std::string &out = options.operands[1];
        if (IsStdStream(out)) {
            throw UsageError("--export needs an output file: the tileset is written beside it");
        }
        if (NamesMap(out)) {
            throw UsageError("'" + out + "' ends in .map: --export writes " + options.modeValue +
                             ", not a map (to convert several maps, use --out-dir)");
        }
        const std::string folder = FolderOf(out);
        RefuseSameFiles({mapPath}, {out, JoinPath(folder, tiled::TsxFileName),
                                    JoinPath(folder, tiled::PngFileName)});
        RefuseTilesetAsOutput(out, folder);
        MapGrid map;
        ReadMapFrom(mapPath, map);
        const std::string bytes = ExportBytes(options, map);
        // The map first, so that a map that cannot be written leaves the
        // tileset as it was; a tileset that then fails takes back a new map.
        const bool fresh = !Exists(out);
        NamingFile(out, [&] { SaveFile(out, bytes, "Tiled map"); });
        try {
            WriteTileset(folder);
        } catch (...) {
            char *written = fresh ? ::realpath(out.c_str(), nullptr) : nullptr;
            if (written) {
                ::unlink(written);
                std::free(written);
            }
            throw;
        }
        return ExitOk;
    }

    // Every name is settled before anything is written.
    const OutNames out = SettleOutNames(options.outDir, options.operands, extension, "written");
    std::vector<std::string> outputs{JoinPath(options.outDir, tiled::TsxFileName),
                                     JoinPath(options.outDir, tiled::PngFileName)};
    outputs.insert(outputs.end(), out.paths.begin(), out.paths.end());
    RefuseSameFiles(options.operands, outputs);
    const bool madeFolder = MakeOutFolder(options.outDir);
    int status = ExitOk;
    bool anyWritten = false;
    for (std::size_t i = 0; i < options.operands.size(); ++i) {
        try {
            MapGrid map;
            ReadMapFrom(options.operands[i], map);
            const std::string bytes = ExportBytes(options, map);
            NamingFile(out.paths[i], [&] { ReplaceInFolder(options.outDir, out.names[i], bytes); });
            anyWritten = true;
        } catch (const FileError &error) {
            Report(error);
            status = ExitFailed;
        }
    }
    // Only the maps written need it: a run where every map failed adds none,
    // and takes back the folder it made.
    if (anyWritten) {
        WriteTileset(options.outDir);
    } else if (madeFolder) {
        ::rmdir(options.outDir.c_str());
    }
    return status;
}

int ImportMap(const Options &options)
{
    const std::string &in = options.operands[0];
    const std::string &out = options.operands[1];
    if (IsStdStream(in)) {
        throw UsageError("--import needs a file: its tileset is looked up beside it");
    }
    RefuseSameFiles({in}, {out});
    MapGrid map;
    std::string tileset;
    NamingFile(in, [&] { tiled::ImportTiledFile(in, map, &tileset); });
    if (!tileset.empty()) {
        // The tileset's path is known only after the import, so this check comes late, but still
        // before anything is written.
        RefuseSameFiles({tileset}, {out});
    }
    if (IsStdStream(out)) {
        // Formatted in full first, so a failure here prints nothing.
        const std::string bytes = FormatMap(map);
        Out(bytes);
        return ExitOk;
    }
    NamingFile(out, [&] { WriteMapFile(out, map); });
    return ExitOk;
}

} // namespace vtme::render
