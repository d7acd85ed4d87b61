#include "tiledcommands.h"

#include "editorerror.h"
#include "fileerrors.h"
#include "folderentry.h"
#include "mapfile.h"
#include "mapgrid.h"
#include "mapinput.h"
#include "output.h"
#include "outputguard.h"
#include "picture.h"
#include "replacefile.h"
#include "report.h"
#include "safesave.h"
#include "tiledexport.h"
#include "tiledformat.h"
#include "tiledimport.h"
#include "tileset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace vtme::render {

namespace {

std::string BaseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

bool EndsWithMap(const std::string &path)
{
    if (path.size() < 4) {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    return tail == ".map";
}

std::string InFolder(const std::string &folder, std::string_view name)
{
    return (folder.ends_with('/') ? folder : folder + "/") + std::string(name);
}

std::string ExportBytes(const Options &options, const MapGrid &map)
{
    const std::string source(tiled::TsxFileName);
    return options.modeValue == "tmx" ? tiled::ExportTmx(map, source)
                                      : tiled::ExportTmj(map, source);
}

struct TilesetFile
{
    std::string name;
    std::string bytes;
};

// The TSX and PNG that every export in a folder shares.
std::vector<TilesetFile> TilesetFiles()
{
    const TileSet tiles;
    return {{std::string(tiled::TsxFileName), tiled::ExportTsx(std::string(tiled::PngFileName))},
            {std::string(tiled::PngFileName), EncodePng(TilesetPicture(tiles))}};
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
    std::vector<std::string> created;
    try {
        for (const auto &[name, bytes] : TilesetFiles()) {
            const std::string path = InFolder(folder, name);
            NamingFile(path, [&, &name = name, &bytes = bytes] {
                if (!FolderEntryHolds(folder, name, bytes)) {
                    const bool fresh = !Exists(path);
                    ReplaceInFolder(folder, name, bytes);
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
    for (const std::string_view name : {tiled::TsxFileName, tiled::PngFileName}) {
        if (BaseName(out) == name) {
            throw UsageError("'" + out + "' is the tileset that --export writes beside it");
        }
    }
    RefuseSameFiles({InFolder(folder, tiled::TsxFileName), InFolder(folder, tiled::PngFileName)},
                    {out});
}

// True when this call made the folder.
bool MakeFolder(const std::string &folder)
{
    bool made = false;
    NamingFile(folder, [&] {
        struct stat st = {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return;
        }
        if (::mkdir(folder.c_str(), 0777) != 0) {
            ThrowCreateError(errno);
        }
        made = true;
    });
    return made;
}

} // namespace

QImage TilesetPicture(const TileSet &tiles)
{
    QImage image(tiled::TilesetCount * TileSize, TileSize, QImage::Format_RGB32);
    for (int32_t id = 0; id < tiled::TilesetCount; ++id) {
        // prepared(19) is the picture of a value without a tile.
        const QImage tile = tiles.prepared(id).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < TileSize; ++y) {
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
        if (EndsWithMap(out)) {
            throw UsageError("'" + out + "' ends in .map: --export writes " + options.modeValue +
                             ", not a map (to convert several maps, use --out-dir)");
        }
        const std::string folder = FolderOf(out);
        RefuseSameFiles({mapPath}, {out, InFolder(folder, tiled::TsxFileName),
                                    InFolder(folder, tiled::PngFileName)});
        RefuseTilesetAsOutput(out, folder);
        MapGrid map;
        ReadMapFrom(mapPath, map);
        const std::string bytes = ExportBytes(options, map);
        // The map first, so that a map that cannot be written leaves the
        // tileset as it was; a tileset that then fails takes back a new map.
        const bool fresh = !Exists(out);
        NamingFile(out, [&] { SaveFile(out, bytes); });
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
    std::map<std::string, std::string> firstMapOf;
    std::vector<std::string> names;
    std::vector<std::string> outputs{InFolder(options.outDir, tiled::TsxFileName),
                                     InFolder(options.outDir, tiled::PngFileName)};
    for (const std::string &map : options.operands) {
        if (IsStdStream(map)) {
            throw UsageError("--out-dir needs map files: standard input has no name");
        }
        std::string name = BaseName(map);
        if (name.size() > 4 && name.ends_with(".map")) {
            name.erase(name.size() - 4);
        }
        if (name.empty() || name == "." || name == ".." || map.ends_with('/')) {
            throw UsageError("'" + map + "' is not a map file name");
        }
        name += extension;
        const auto [it, fresh] = firstMapOf.try_emplace(name, map);
        if (!fresh) {
            throw UsageError("'" + it->second + "' and '" + map + "' would both be written to " +
                             name);
        }
        names.push_back(name);
        outputs.push_back(InFolder(options.outDir, name));
    }
    RefuseSameFiles(options.operands, outputs);
    const bool madeFolder = MakeFolder(options.outDir);
    int status = ExitOk;
    bool anyWritten = false;
    for (std::size_t i = 0; i < options.operands.size(); ++i) {
        try {
            MapGrid map;
            ReadMapFrom(options.operands[i], map);
            const std::string bytes = ExportBytes(options, map);
            NamingFile(InFolder(options.outDir, names[i]),
                       [&] { ReplaceInFolder(options.outDir, names[i], bytes); });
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
        RefuseSameFiles({tileset}, {out});
    }
    if (IsStdStream(out)) {
        const std::string bytes = FormatMap(map);
        Out(bytes);
        return ExitOk;
    }
    NamingFile(out, [&] { WriteMapFile(out, map); });
    return ExitOk;
}

} // namespace vtme::render
