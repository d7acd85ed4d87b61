#include "io/safesave.h"

#include "io/carryover.h"
#include "io/danglinglink.h"
#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/inplace.h"
#include "io/newfile.h"
#include "io/posixio.h"
#include "io/savepaths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme {

namespace {

// Devices, FIFOs and sockets take the bytes as they come, with SIGPIPE held back
// and no reader waited on for more than about a second.
void WriteStream(int fd, std::string_view bytes)
{
    SigpipeBlocker blocker;
    WriteAll(fd, bytes);
}

// Replaces the regular file open as fd (as found by the kernel from the user's
// path) through a new file renamed over it in its real folder.
void ReplaceRegular(Fd &fd, const struct stat &old, std::string_view bytes, std::string_view kind)
{
    char real[PATH_MAX + 1];
    const ssize_t size = ::readlink(ProcPath(fd.get()).c_str(), real, PATH_MAX);
    const std::string path(real, size > 0 ? static_cast<std::size_t>(size) : 0);
    struct stat named = {};
    if (path.empty() || path[0] != '/') {
        // No /proc to tell where the file lies: a plain overwrite.
        OverwriteInPlace(fd, bytes);
        return;
    }
    const std::string base = BaseOf(path);
    const Folder folder(FolderOf(path));
    if (!folder.valid()) {
        ThrowCreateError(errno); // no descriptor left, most likely
    }
    if (::fstatat(folder.get(), base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(named, old)) {
        // The name changed since the open, or cannot be reached: the file the
        // user's path led to is written, as a plain write would.
        OverwriteInPlace(fd, bytes);
        return;
    }
    // Other hard links would keep the old content under their names.
    if (old.st_nlink > 1) {
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes, kind);
        fd.close();
        return;
    }

    NewFile temp(folder, 0600);
    if (!temp.valid()) {
        const int err = errno;
        if (!IsRefusal(err)) {
            ThrowCreateError(err);
        }
        // The folder takes no new file: in place, as a plain write would.
        OverwriteInPlace(fd, bytes);
        return;
    }
    WriteAll(temp.fd(), bytes);
    if (!CarryOver(fd.get(), temp.fd(), old)) {
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes, kind);
        fd.close();
        return;
    }
    Sync(temp.fd());
    // A failure that close() reports comes while the old map is still in place.
    temp.close();
    // The name must still lead to the file the user's path opened.
    if (::fstatat(folder.get(), base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(named, old)) {
        OverwriteInPlace(fd, bytes);
        return;
    }
    const int err = temp.renameOver(base);
    if (err != 0) {
        if (!IsRefusal(err)) {
            ThrowIoError(err);
        }
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes, kind);
        fd.close();
        return;
    }
    fd.close();
    folder.sync();
}

// A name that does not exist yet: the new file gets it only once it is whole.
// False when the name appeared meanwhile.
bool CreateNew(const std::string &path, std::string_view bytes)
{
    const std::string target = FollowDanglingLink(path);
    const Folder folder(FolderOf(target));
    if (!folder.valid()) {
        ThrowCreateError(errno);
    }
    NewFile file(folder, 0666);
    if (!file.valid()) {
        ThrowCreateError(errno);
    }
    WriteAll(file.fd(), bytes);
    Sync(file.fd());
    const int err = file.linkAs(BaseOf(target));
    if (err == EEXIST) {
        return false;
    }
    if (err != 0) {
        ThrowCreateError(err);
    }
    try {
        file.close();
    } catch (const EditorError &) {
        // What close() reports may be bytes lost: no map under the name.
        ::unlinkat(folder.get(), BaseOf(target).c_str(), 0);
        throw;
    }
    folder.sync();
    return true;
}

} // namespace

void SaveFile(const std::string &path, std::string_view bytes, std::string_view kind)
{
    // The kernel opens the path as a plain write would, following links with its
    // own protections; what it found decides the rest. O_NONBLOCK keeps the open
    // from waiting for the reader of a FIFO.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Fd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) {
            const int err = errno;
            if (err != ENOENT || path.empty()) {
                ThrowCreateError(err);
            }
            if (path.back() == '/') {
                // Never a new file: the kernel tells which error a plain create meets.
                Fd create(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
                ThrowCreateError(create.valid() ? EISDIR : errno);
            }
            if (CreateNew(path, bytes)) {
                return;
            }
            continue;
        }
        struct stat st = {};
        if (::fstat(fd.get(), &st) != 0) {
            ThrowIoError(errno);
        }
        if (!S_ISREG(st.st_mode)) {
            WriteStream(fd.get(), bytes);
            fd.close();
            return;
        }
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags >= 0) {
            ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
        }
        ReplaceRegular(fd, st, bytes, kind);
        return;
    }
    // The name keeps appearing and vanishing under the save.
    ThrowIoError(EAGAIN);
}

} // namespace vtme
