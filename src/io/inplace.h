#pragma once

#include "posixio.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vtme {

class Folder;

// In place, so that every hard link sees the new map, or where the new map cannot
// take the old one's rights. First a whole copy of the old map is made durable
// beside it under a name of its own, so that a crash while the map is
// overwritten leaves that copy; it is removed once the new map is synced. A
// failing write keeps the copy, and the error names it. Where the folder takes
// no new file, or the old map cannot be read, the map is written in place
// without a copy.
// path is the map's real path in folder; old its stat.
void WriteInPlaceWithCopy(int fd, const Folder &folder, const std::string &path,
                          const struct stat &old, std::string_view bytes);

// Overwrites the file the user's path opened, as a plain write would, with the
// room reserved first so that a full disk leaves the old bytes; then closes it.
void OverwriteInPlace(Fd &fd, std::string_view bytes);

} // namespace vtme
