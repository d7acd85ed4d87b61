#include "gallery.h"

#include "drawahead.h"
#include "fileerrors.h"
#include "folderentry.h"
#include "galleryindex.h"
#include "gallerypage.h"
#include "mapinput.h"
#include "options.h"
#include "output.h"
#include "outputguard.h"
#include "picturesettings.h"
#include "replacefile.h"
#include "report.h"
#include "systempalette.h"
#include "tileset.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>

namespace vtme::render {

namespace {

constexpr const char *IndexName = "index.html";

std::string InFolder(const std::string &folder, const std::string &name)
{
    return (folder.ends_with('/') ? folder : folder + "/") + name;
}

// The map's file name without .map: its page is NAME.html, its picture NAME.png.
std::string PageName(const std::string &map)
{
    if (IsStdStream(map)) {
        throw UsageError("--gallery needs map files: standard input has no name");
    }
    std::string name = map.substr(map.rfind('/') + 1);
    if (name.size() > 4 && name.ends_with(".map")) {
        name.erase(name.size() - 4);
    }
    if (name.empty() || name == "." || name == ".." || map.ends_with('/')) {
        throw UsageError("'" + map + "' is not a map file name");
    }
    if (name + ".html" == IndexName) {
        throw UsageError("'" + map + "' would have the gallery's index.html as its page");
    }
    return name;
}

// A file is written only when its bytes change, so that a run over unchanged
// maps leaves the gallery (and what a web server knows of it) as it was. The
// name in the folder itself is replaced: a link planted there leads nowhere.
void Put(const std::string &folder, const std::string &name, const std::string &bytes)
{
    NamingFile(InFolder(folder, name), [&] {
        if (!FolderEntryHolds(folder, name, bytes)) {
            ReplaceInFolder(folder, name, bytes);
        }
    });
}

void MakeFolder(const std::string &folder)
{
    NamingFile(folder, [&] {
        struct stat st = {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return;
        }
        if (::mkdir(folder.c_str(), 0777) != 0) {
            ThrowCreateError(errno);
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
    // Every name is settled before anything is written.
    std::map<std::string, std::string> firstMapOf;
    std::vector<std::string> names;
    std::vector<std::string> outputs{InFolder(folder, IndexName)};
    for (const std::string &map : options.operands) {
        const std::string name = PageName(map);
        const auto [it, fresh] = firstMapOf.try_emplace(name, map);
        if (!fresh) {
            throw UsageError("'" + it->second + "' and '" + map + "' would both be shown as " +
                             name + ".html");
        }
        names.push_back(name);
        outputs.push_back(InFolder(folder, name + ".png"));
        outputs.push_back(InFolder(folder, name + ".html"));
    }
    std::vector<std::string> inputs = options.operands;
    if (options.settingsFile) {
        inputs.push_back(*options.settingsFile);
    }
    RefuseSameFiles(inputs, outputs);
    const PictureOptions picture = ResolvePicture(options);
    MakeFolder(folder);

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
    Put(folder, IndexName, IndexPage(entries));
    return status;
}

} // namespace vtme::render
