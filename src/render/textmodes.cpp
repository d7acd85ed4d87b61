#include "render/textmodes.h"

#include "io/bytesource.h"
#include "map/mapfile.h"
#include "render/mapinput.h"
#include "render/maptext.h"
#include "render/options.h"
#include "render/output.h"
#include "render/picturesettings.h"
#include "render/replacetable.h"
#include "render/report.h"
#include "render/textconv.h"
#include "render/tilestats.h"
#include "render/untiled.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

namespace vtme::render {

int Check(const Options &options)
{
    int status = ExitOk;
    for (const std::string &path : options.operands) {
        std::string line;
        try {
            MapGrid map;
            ReadMapFrom(path, map);
            line = CellFindings(EscapeControls(path), map, options.strict, options.pairs);
            if (line.empty()) {
                line = EscapeControls(path) + ": ok\n";
            } else {
                status = ExitFailed;
            }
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
    MapGrid map;
    ReadMapFrom(options.operands[0], map);
    Out(MapText(map));
    return ExitOk;
}

int TextConv(const Options &options)
{
    const std::string &path = options.operands[0];
    TextConvResult result;
    ReadingFrom(path, [&](ByteSource &source) { result = TextConvOf(source, path); });
    if (result.rejected) {
        // Not a map the editor reads (a linker map, a source map, a picture): told on
        // standard error and shown as text, since a failing textconv stops the whole diff.
        Report(*result.rejected);
    }
    Out(result.text);
    return ExitOk;
}

namespace {

// "1 cell changed", "2 cells would change".
std::string CellsChanged(int count, bool dryRun)
{
    return std::to_string(count) + (count == 1 ? " cell " : " cells ") +
           (dryRun ? "would change" : "changed");
}

// A file named twice (or through two hard links) would be replaced twice, and a
// swap would undo itself while both lines told of changes.
void RefuseRepeatedFiles(const std::vector<std::string> &paths)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const std::string &path : paths) {
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second) {
            throw UsageError("--replace: '" + path + "' names a file given before");
        }
    }
}

} // namespace

int Replace(const Options &options)
{
    RefuseRepeatedFiles(options.operands);
    int status = ExitOk;
    for (const std::string &path : options.operands) {
        try {
            MapGrid map;
            // Rewritten in place: a file, never a pipe.
            ReadMapFileFrom(path, map);
            const int changed = ApplyReplacements(options.replacements, map);
            if (changed != 0 && !options.dryRun) {
                // The window's Save: rights, links and the crash copy as it keeps them.
                NamingFile(path, [&] { WriteMapFile(path, map); });
            }
            Out(EscapeControls(path) + ": " +
                (changed == 0 ? std::string("unchanged") : CellsChanged(changed, options.dryRun)) +
                '\n');
        } catch (const FileError &error) {
            Report(error);
            status = ExitFailed;
        }
    }
    return status;
}

int Stats(const Options &options)
{
    int status = ExitOk;
    TileCounts total;
    // Lines go out in large writes, but before each message, so that the two
    // streams keep their order on a terminal.
    std::string lines;
    for (const std::string &path : options.operands) {
        try {
            MapGrid map;
            ReadMapFrom(path, map);
            TileCounts counts;
            counts.add(map);
            counts.appendLines(lines, EscapeControls(path));
            total.add(counts);
        } catch (const FileError &error) {
            Out(lines);
            lines.clear();
            Report(error);
            status = ExitFailed;
        }
        if (lines.size() >= 65536) {
            Out(lines);
            lines.clear();
        }
    }
    if (options.operands.size() > 1) {
        total.appendLines(lines, "total");
    }
    Out(lines + total.unusedLine());
    return status;
}

MapPair ReadMapPair(const Options &options)
{
    MapPair maps;
    ReadMapFrom(options.operands[0], maps.before);
    ReadMapFrom(options.operands[1], maps.after);
    return maps;
}

int PrintChanges(const std::vector<CellChange> &changes, bool toError)
{
    const std::string list = FormatChanges(changes);
    if (toError) {
        WriteFd(STDERR_FILENO, list, "standard error");
    } else {
        Out(list);
    }
    return changes.empty() ? ExitOk : 1;
}

int Diff(const Options &options)
{
    // No picture to draw, but a settings file that cannot be read is still an error.
    ResolvePicture(options);
    const MapPair maps = ReadMapPair(options);
    return PrintChanges(DiffMaps(maps.before, maps.after), false);
}

std::optional<MergeInput> ReadMergeMaps(const Options &options)
{
    static constexpr const char *Roles[] = {"BASE", "OURS", "THEIRS"};
    MergeInput maps;
    MapGrid *grids[] = {&maps.base, &maps.ours, &maps.theirs};
    for (std::size_t i = 0; i < 3; ++i) {
        try {
            // OURS is written back: a file, never a pipe.
            if (i == 1) {
                ReadMapFileFrom(options.operands[i], *grids[i]);
            } else {
                ReadMapFrom(options.operands[i], *grids[i]);
            }
        } catch (const FileError &error) {
            // An add/add merge has an empty BASE; any file may stand under a
            // .map name. Nothing is merged and OURS stays as it is, so that git
            // reports the conflict over the user's own file.
            Report(error);
            Err(std::string("--merge: ") + Roles[i] +
                " is not a map the editor reads; nothing merged, OURS left as it was");
            return std::nullopt;
        }
    }
    return maps;
}

int FinishMerge(const Options &options, const MapMerge &merge)
{
    const std::string &ours = options.operands[1];
    NamingFile(ours, [&] { WriteMapFile(ours, merge.merged); });
    if (merge.conflicts.empty()) {
        return ExitOk;
    }
    WriteFd(STDERR_FILENO, FormatConflicts(merge.conflicts), "standard error");
    return ExitFailed;
}

int Merge(const Options &options)
{
    // No picture to draw, but a settings file that cannot be read is still an error.
    ResolvePicture(options);
    const std::optional<MergeInput> maps = ReadMergeMaps(options);
    if (!maps) {
        return ExitUsage;
    }
    return FinishMerge(options, MergeMaps(maps->base, maps->ours, maps->theirs));
}

} // namespace vtme::render
