#pragma once

#include <string>

namespace vtme {
class MapGrid;
} // namespace vtme

namespace vtme::render {

// "-" names standard input wherever a map is read or a picture written.
inline bool IsStdStream(const std::string &path)
{
    return path == "-";
}

// Reads the map at path with the editor's reader (ReadMapFile); "-" reads
// standard input with the same line rules. Throws FileError (report.h), with
// the line number for a rejected line.
void ReadMapFrom(const std::string &path, MapGrid &map);

// Every byte of the file at path (or of standard input for "-"). Only regular
// files are read, as by the editor. Throws FileError.
std::string ReadAllFrom(const std::string &path);

// Reads a map from the bytes of the file at path, already in memory, as
// ReadMapFile would from the file. Throws FileError.
void ReadMapBytes(const std::string &path, const std::string &bytes, MapGrid &map);

} // namespace vtme::render
