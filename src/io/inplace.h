#pragma once

#include "io/posixio.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vtme {

class Folder;

// In place, so that every hard link sees the new file, or where the new file
// cannot take the old one's rights. First a whole copy of the old file is made
// durable beside it under a name of its own, so that a crash while the file is
// overwritten leaves that copy; it is removed once the new file is synced. A
// failing write keeps the copy, and the error's note names it: "A whole copy
// of the <kind> as it was is in <path>."; where every name for the copy is
// taken the error is "No free name for a copy of the <kind>: ...". Where the
// folder takes no new file, or the old file cannot be read, the file is
// written in place without a copy.
// path is the file's real path in folder; old its stat; kind what the file is
// to its user ("map" ...).
void WriteInPlaceWithCopy(int fd, const Folder &folder, const std::string &path,
                          const struct stat &old, std::string_view bytes, std::string_view kind);

// Overwrites the file the user's path opened, as a plain write would, with the
// room reserved first so that a full disk leaves the old bytes; then closes it.
void OverwriteInPlace(Fd &fd, std::string_view bytes);

} // namespace vtme
