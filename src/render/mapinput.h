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
// standard input with the same line rules, and so does a pipe or FIFO given by
// name (<(git show ...), a mkfifo), waiting for a writer as standard input
// does. Throws FileError (report.h), with the line number for a rejected line.
void ReadMapFrom(const std::string &path, MapGrid &map);

// The same for a map that is also written (--merge's OURS): a regular file only,
// as the editor's Open takes; a pipe is "File access denied".
void ReadMapFileFrom(const std::string &path, MapGrid &map);

// Runs use with the file at path opened for reading (a regular file, as by the
// editor, or a pipe or FIFO as above), or standard input for "-". Throws
// FileError naming path.
void ReadingFrom(const std::string &path, const std::function<void(ByteSource &)> &use);

} // namespace vtme::render
