#pragma once

#include "mapdiff.h"

#include <vector>

namespace vtme::render {

struct Options;

// The modes that draw no picture. Each reads its files, prints to standard
// output and returns the exit status; a failure that ends the run is thrown
// (FileError, UsageError) for RunVtmeRender to report.
int Check(const Options &options);
int Text(const Options &options);
int Diff(const Options &options); // without a PNG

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

} // namespace vtme::render
