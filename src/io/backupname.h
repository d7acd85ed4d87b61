#pragma once

#include <string>

namespace vtme {

// How many names an in-place save tries for its copy of the old file before it
// gives up.
constexpr int BackupNameCount = 100;

// The name that an in-place save tries, as the number-th (from 1), for its copy
// of the file named base: "<base>.vtme-backup", then "<base>.vtme-backup-2",
// "-3" and so on. Where that would pass 255 bytes, base is cut short (at a
// character boundary) and "~" with 16 hex digits of a hash of the whole of base
// stands before the ending: "<start of base>~<hash>.vtme-backup[-N]", shorter
// than base. So a name is longer than base or shorter, never base itself, and
// depends on base alone.
std::string BackupName(const std::string &base, int number);

} // namespace vtme
