#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vtme::render {

// The names of what vtme-render writes.

// True when path names a map file: it ends in ".map", in any case.
bool NamesMap(std::string_view path);

// The file each map of --out-dir DIR becomes, settled for all of them before
// anything is written: the map's file name without a final ".map", then
// extension (".png", ".tmx" ...). names are the bare names, paths the same
// inside folder, one of each per map, in the order given.
struct OutNames
{
    std::vector<std::string> names;
    std::vector<std::string> paths;
};

// Throws UsageError for standard input ("-", it has no name), for a map whose
// name leaves nothing (a folder, ".", ".."), and for two maps that would
// become one file: "'a.map' and 'sub/a.map' would both be <verb> to a.png"
// (verb: "drawn", "written" ...).
OutNames SettleOutNames(const std::string &folder, const std::vector<std::string> &maps,
                        std::string_view extension, std::string_view verb);

// Makes the output folder where there is none; one already there is used as it
// is. Returns true when this call made it. Throws FileError naming folder.
bool MakeOutFolder(const std::string &folder);

} // namespace vtme::render
