#include "gallery.h"

#include "drawahead.h"
#include "folderentry.h"
#include "galleryindex.h"
#include "gallerypage.h"
#include "mapinput.h"
#include "options.h"
#include "outnames.h"
#include "output.h"
#include "outputguard.h"
#include "paths.h"
#include "picturesettings.h"
#include "replacefile.h"
#include "report.h"
#include "systempalette.h"
#include "tileset.h"

#include <string_view>

namespace vtme::render {

namespace {

constexpr std::string_view IndexName = "index.html";

// A file is written only when its bytes change, so that a run over unchanged
// maps leaves the gallery (and what a web server knows of it) as it was. The
// name in the folder itself is replaced: a link planted there leads nowhere.
void Put(const std::string &folder, const std::string &name, const std::string &bytes)
{
    NamingFile(JoinPath(folder, name), [&] {
        if (!FolderEntryHolds(folder, name, bytes)) {
            ReplaceInFolder(folder, name, bytes);
        }
    });
}

} // namespace

int RenderGallery(const Options &options)
{
    const std::string &folder = options.modeValue;
    if (folder.empty()) {
        throw UsageError("--gallery: the folder name is empty");
    }
    for (const std::string &map : options.operands) {
        if (IsStdStream(map)) {
            throw UsageError("--gallery needs map files: standard input has no name");
        }
    }
    // Every name is settled before anything is written: NAME.html and NAME.png
    // for each map, and the index, which no map's page may take.
    const OutNames pages = SettleOutNames(folder, options.operands, ".html", "written");
    std::vector<std::string> names;
    std::vector<std::string> outputs{JoinPath(folder, IndexName)};
    for (std::size_t i = 0; i < pages.names.size(); ++i) {
        if (pages.names[i] == IndexName) {
            throw UsageError("'" + options.operands[i] +
                             "' would have the gallery's index.html as its page");
        }
        names.push_back(pages.names[i].substr(0, pages.names[i].size() - 5));
        outputs.push_back(pages.paths[i]);
        outputs.push_back(JoinPath(folder, names.back() + ".png"));
    }
    std::vector<std::string> inputs = options.operands;
    if (options.settingsFile) {
        inputs.push_back(*options.settingsFile);
    }
    RefuseSameFiles(inputs, outputs);
    const PictureOptions picture = ResolvePicture(options);
    MakeOutFolder(folder);

    if (picture.grid && picture.gridColor < 0) {
        SystemPalette(); // the toolkit starts here, never in a worker
    }
    const TileSet tiles;
    std::vector<GalleryEntry> entries;
    int status = ExitOk;
    DrawAhead(options.operands, picture, tiles, [&](std::size_t i, const DrawnMap &drawn) {
        GalleryEntry entry{names[i], {}, drawn.error.has_value()};
        try {
            if (drawn.error) {
                throw *drawn.error;
            }
            // The picture first: a page never shows a picture not yet there.
            Put(folder, names[i] + ".png", drawn.png);
            Put(folder, names[i] + ".html", MapPage(names[i], drawn.map, picture.scale));
        } catch (const FileError &error) {
            Report(error);
            entry.failure = Describe(error);
            status = ExitFailed;
        }
        entries.push_back(std::move(entry));
    });
    Put(folder, std::string(IndexName), IndexPage(entries));
    return status;
}

} // namespace vtme::render
