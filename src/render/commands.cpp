#include "commands.h"

#include "editorerror.h"
#include "fileerrors.h"
#include "helptext.h"
#include "mapgrid.h"
#include "mapinput.h"
#include "maptext.h"
#include "options.h"
#include "picture.h"
#include "report.h"
#include "safesave.h"
#include "settingsfile.h"
#include "tileset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <string_view>

namespace vtme::render {

namespace {

constexpr std::string_view Program = "vtme-render";

// Writes every byte to fd; a refusal is a FileError naming the stream.
void WriteFd(int fd, std::string_view bytes, const char *name)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw FileError(name, 0, "I/O error " + std::to_string(n < 0 ? errno : EIO));
        }
        bytes.remove_prefix(std::size_t(n));
    }
}

void Out(std::string_view bytes)
{
    WriteFd(STDOUT_FILENO, bytes, "standard output");
}

// Errors go out as they come; a failing standard error has nowhere to be told.
void Err(std::string_view line, bool named = true)
{
    std::string text = named ? std::string(Program) + ": " : std::string();
    text += line;
    text += '\n';
    try {
        WriteFd(STDERR_FILENO, text, "standard error");
    } catch (const FileError &) {
    }
}

void Report(const FileError &error)
{
    Err(Describe(error));
}

// The picture options after the settings file, if one is named: its grid=
// and gridcolor= lines as the editor reads them, then the command line's.
PictureOptions ResolvePicture(const Options &options)
{
    PictureOptions picture = options.picture;
    if (!options.settingsFile) {
        return picture;
    }
    Settings settings;
    // No site band here: no banner code can matter.
    NamingFile(*options.settingsFile,
               [&] { ReadSettingsFile(*options.settingsFile, {}, settings); });
    if (!options.gridGiven) {
        picture.grid = settings.gridOn;
    }
    if (!options.gridColorGiven) {
        picture.gridColor = settings.gridColor;
    }
    return picture;
}

void WritePicture(const std::string &path, const QImage &image)
{
    const std::string png = EncodePng(image);
    if (IsStdStream(path)) {
        Out(png);
        return;
    }
    // Through a temporary file and a rename: never a torn picture over an old one.
    NamingFile(path, [&] { SaveFile(path, png); });
}

int RenderOne(const Options &options)
{
    const PictureOptions picture = ResolvePicture(options);
    MapGrid map;
    ReadMapFrom(options.operands[0], map);
    const TileSet tiles;
    WritePicture(options.operands[1], RenderPicture(map, picture, tiles));
    return ExitOk;
}

// DIR/<file name without .map>.png
std::string PictureName(const std::string &map)
{
    std::string name = map.substr(map.rfind('/') + 1);
    constexpr std::string_view Suffix = ".map";
    if (name.size() > Suffix.size() && name.ends_with(Suffix)) {
        name.erase(name.size() - Suffix.size());
    }
    return name + ".png";
}

int RenderMany(const Options &options)
{
    // Every name is settled before the first picture is written.
    std::map<std::string, std::string> firstMapOf;
    std::vector<std::string> targets;
    for (const std::string &map : options.operands) {
        if (IsStdStream(map)) {
            throw UsageError("--out-dir needs map files: standard input has no name");
        }
        const std::string name = PictureName(map);
        if (name == ".png" || name == "..png" || map.ends_with('/')) {
            throw UsageError("'" + map + "' is not a map file name");
        }
        const auto [it, fresh] = firstMapOf.try_emplace(name, map);
        if (!fresh) {
            throw UsageError("'" + it->second + "' and '" + map + "' would both be drawn to " +
                             name);
        }
        std::string target = options.outDir;
        if (!target.ends_with('/')) {
            target += '/';
        }
        targets.push_back(target + name);
    }
    const PictureOptions picture = ResolvePicture(options);
    NamingFile(options.outDir, [&] {
        struct stat st = {};
        if (::stat(options.outDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return;
        }
        if (::mkdir(options.outDir.c_str(), 0777) != 0) {
            ThrowCreateError(errno);
        }
    });

    const TileSet tiles;
    int status = ExitOk;
    for (std::size_t i = 0; i < options.operands.size(); ++i) {
        try {
            MapGrid map;
            ReadMapFrom(options.operands[i], map);
            WritePicture(targets[i], RenderPicture(map, picture, tiles));
        } catch (const FileError &error) {
            Report(error);
            status = ExitFailed;
        }
    }
    return status;
}

int Check(const Options &options)
{
    int status = ExitOk;
    for (const std::string &path : options.operands) {
        std::string line;
        try {
            MapGrid map;
            ReadMapFrom(path, map);
            line = EscapeControls(path) + ": ok\n";
        } catch (const FileError &error) {
            line = Describe(error) + '\n';
            status = ExitFailed;
        }
        Out(line);
    }
    return status;
}

int Text(const Options &options)
{
    Out(MapTextOfFile(options.operands[0]));
    return ExitOk;
}

int TextConv(const Options &options)
{
    const std::string &path = options.operands[0];
    const std::string bytes = ReadAllFrom(path);
    std::string text;
    try {
        MapGrid map;
        ReadMapBytes(path, bytes, map);
        text = MapText(map);
    } catch (const FileError &error) {
        // Not a map the editor reads (a linker map, a source map): shown as it
        // is, since a failing textconv would stop the whole diff.
        Report(error);
        Out(bytes);
        return ExitOk;
    }
    Out(text);
    return ExitOk;
}

int Diff(const Options &options)
{
    const PictureOptions picture = ResolvePicture(options);
    MapGrid after;
    const std::vector<CellChange> changes =
        DiffMapFiles(options.operands[0], options.operands[1], &after);
    bool listToError = false;
    if (options.operands.size() == 3) {
        const TileSet tiles;
        WritePicture(options.operands[2], RenderPicture(after, picture, tiles, changes));
        // The picture has standard output: the list must not run into it.
        listToError = IsStdStream(options.operands[2]);
    }
    const std::string list = FormatChanges(changes);
    if (listToError) {
        WriteFd(STDERR_FILENO, list, "standard error");
    } else {
        Out(list);
    }
    return changes.empty() ? ExitOk : 1;
}

int Dispatch(const Options &options)
{
    switch (options.mode) {
    case Mode::Help:
        Out(HelpText);
        return ExitOk;
    case Mode::Version:
        Out(std::string(Program) + " (Vantrel Map Editor) " VTME_VERSION "\nLicense: MIT\n");
        return ExitOk;
    case Mode::Render:
        return RenderOne(options);
    case Mode::OutDir:
        return RenderMany(options);
    case Mode::Check:
        return Check(options);
    case Mode::Text:
        return Text(options);
    case Mode::TextConv:
        return TextConv(options);
    case Mode::Diff:
        return Diff(options);
    }
    return ExitFailed;
}

} // namespace

int RunVtmeRender(const std::vector<std::string> &args)
{
    // A reader that has gone away is a write error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError &error) {
        // It quotes what was typed, which a glob can fill with a file's name.
        Err(EscapeControls(error.what()));
        Err("Try 'vtme-render --help' for more information.", false);
        return ExitUsage;
    }
    const int trouble = options.mode == Mode::Diff ? ExitUsage : ExitFailed;
    try {
        // Memory running out anywhere is "I/O error 12", as in the editor.
        return MemoryFailureAsIoError([&] { return Dispatch(options); });
    } catch (const UsageError &error) {
        Err(EscapeControls(error.what()));
        return ExitUsage;
    } catch (const FileError &error) {
        Report(error);
    } catch (const EditorError &error) {
        Err(EscapeControls(error.message()));
    } catch (const std::exception &error) {
        Err(EscapeControls(error.what()));
    }
    return trouble;
}

} // namespace vtme::render
