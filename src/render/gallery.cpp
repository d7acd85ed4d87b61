#include "render/gallery.h"

#include "io/paths.h"
#include "io/replacefile.h"
#include "render/drawahead.h"
#include "render/folderentry.h"
#include "render/galleryindex.h"
#include "render/gallerypage.h"
#include "render/mapinput.h"
#include "render/options.h"
#include "render/outnames.h"
#include "render/output.h"
#include "render/outputguard.h"
#include "render/picturesettings.h"
#include "render/report.h"
#include "render/systempalette.h"
#include "view/tileset.h"

#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>

namespace vtme::render {

namespace {

constexpr std::string_view IndexName = "index.html";
constexpr std::size_t MaxWriters = 4;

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

// The failure of step, if any.
std::optional<FileError> Attempt(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FileError &error) {
        return error;
    }
    return std::nullopt;
}

// step on a thread of its own, or later on this one where no thread is to be had.
template<typename Step> auto Later(Step step)
{
    try {
        // A copy: should the thread fail to start, step is still whole.
        return std::async(std::launch::async, step);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, std::move(step));
    }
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
    const auto fail = [&](std::size_t i, const FileError &error) {
        Report(error);
        entries[i].failure = Describe(error);
        status = ExitFailed;
    };
    // Each map's picture and page are written on a thread of their own, a few
    // maps at a time, so that their syncs overlap; failures are reported in
    // the order given all the same.
    struct Writing
    {
        std::size_t map;
        std::future<std::optional<FileError>> done;
    };
    std::deque<Writing> writing;
    const auto finishOne = [&] {
        Writing first = std::move(writing.front());
        writing.pop_front();
        if (const std::optional<FileError> error = first.done.get()) {
            fail(first.map, *error);
        }
    };
    DrawAhead(options.operands, picture, tiles, [&](std::size_t i, const DrawnMap &drawn) {
        entries.push_back({names[i], {}, drawn.error.has_value()});
        if (drawn.error) {
            while (!writing.empty()) {
                finishOne();
            }
            fail(i, *drawn.error);
            return;
        }
        if (writing.size() == MaxWriters) {
            finishOne();
        }
        writing.push_back({i, Later([&folder, name = names[i], png = drawn.png, map = drawn.map,
                                     scale = picture.scale] {
                               return Attempt([&] {
                                   // The picture first: a page never shows a
                                   // picture not yet there.
                                   Put(folder, name + ".png", png);
                                   Put(folder, name + ".html", MapPage(name, map, scale));
                               });
                           })});
    });
    while (!writing.empty()) {
        finishOne();
    }
    Put(folder, std::string(IndexName), IndexPage(entries));
    return status;
}

} // namespace vtme::render
