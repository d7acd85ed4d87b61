/*
 * Replaces a folder entry in one step by renaming a finished, synced file over it, so the name
 * never shows half-written content.
 */
#include "io/replacefile.h"

#include "io/fileerrors.h"
#include "io/newfile.h"
#include "io/posixio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vtme {

void ReplaceInFolder(const std::string &folder, const std::string &name, std::string_view bytes)
{
    const Folder dir(folder);
    if (!dir.valid()) {
        ThrowCreateError(errno);
    }
    // The entry as it is, not where a link leads.
    struct stat old = {};
    const bool exists = ::fstatat(dir.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        ThrowCreateError(EISDIR);
    }
    const bool keepRights = exists && S_ISREG(old.st_mode) && old.st_uid == ::geteuid();

    NewFile file(dir, 0666);
    if (!file.valid()) {
        ThrowCreateError(errno);
    }
    // Set explicitly because the umask cut the rights at creation: an old 0664 stays 0664 under
    // umask 022.
    if (keepRights && ::fchmod(file.fd(), old.st_mode & 07777) != 0) {
        ThrowIoError(errno);
    }
    WriteAll(file.fd(), bytes);
    Sync(file.fd());
    // Closed before the rename, so a failure reported here leaves the old entry in place.
    file.close();
    if (const int err = file.renameOver(name)) {
        ThrowCreateError(err);
    }
    dir.sync();
}

} // namespace vtme
