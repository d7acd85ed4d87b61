#pragma once

#include <functional>
#include <string>

namespace vtme {
class ByteSource;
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

// Runs use with the file at path opened for reading (only a regular file, as by
// the editor), or standard input for "-". Throws FileError naming path.
void ReadingFrom(const std::string &path, const std::function<void(ByteSource &)> &use);

} // namespace vtme::render
