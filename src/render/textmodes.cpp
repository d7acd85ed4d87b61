#include "textmodes.h"

#include "mapinput.h"
#include "maptext.h"
#include "options.h"
#include "output.h"
#include "picturesettings.h"
#include "report.h"

#include <unistd.h>

namespace vtme::render {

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
    MapGrid map;
    ReadMapFrom(options.operands[0], map);
    Out(MapText(map));
    return ExitOk;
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

} // namespace vtme::render
