#pragma once

#include "render/mapdiff.h"
#include "render/mapmerge.h"

#include <optional>
#include <vector>

namespace vtme::render {

struct Options;

// The modes that draw no picture. Each reads its files, prints to standard
// output and returns the exit status; a failure that ends the run is thrown
// (FileError, UsageError) for RunVtmeRender to report.
int Check(const Options &options);
int Text(const Options &options);
int TextConv(const Options &options); // exit status 0 for every file it can read
int Diff(const Options &options);     // without a PNG
int Merge(const Options &options);    // without a PNG
int Replace(const Options &options);  // rewrites only the maps that change
int Stats(const Options &options);

// --diff's part that the picture program shares: OLD and NEW read in that
// order, so a failure names the first file that fails.
struct MapPair
{
    MapGrid before;
    MapGrid after;
};
MapPair ReadMapPair(const Options &options);

// The list of changes, to standard output or (when a picture has it) to
// standard error; 0 when there are none, else 1.
int PrintChanges(const std::vector<CellChange> &changes, bool toError);

// --merge's parts that the picture program shares. ReadMergeMaps reads BASE,
// OURS and THEIRS; when one is not a map it says which and why and gives
// nothing, and the merge ends there with OURS untouched (ExitUsage).
// FinishMerge replaces OURS by the merged map with the editor's safe save and
// lists the conflicts on standard error: 0 without, 1 with.
struct MergeInput
{
    MapGrid base;
    MapGrid ours;
    MapGrid theirs;
};
std::optional<MergeInput> ReadMergeMaps(const Options &options);
int FinishMerge(const Options &options, const MapMerge &merge);

} // namespace vtme::render
