#include "io/inplace.h"

#include "io/backupname.h"
#include "io/carryover.h"
#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/newfile.h"
#include "io/paths.h"
#include "io/savepaths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vtme {

namespace {

// Makes sure the file system has room for size bytes of fd before any old byte is
// overwritten, so that a full disk fails the save while the file is still whole.
// File systems that cannot reserve space are written without it.
void ReserveSpace(int fd, std::size_t size)
{
    if (size == 0) {
        return;
    }
    int result = 0;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO)) {
        ThrowIoError(errno);
    }
}

// Overwrites a regular file from the start and cuts it to the new length, so that
// it is never empty on the way, and syncs it. The room is reserved beforehand.
void OverwriteRegular(int fd, std::string_view bytes)
{
    WriteAll(fd, bytes);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        ThrowIoError(errno);
    }
    Sync(fd);
}

// Copies the bytes from..end of source to the same place in file.
void CopyRange(int source, int file, off_t from, off_t end, std::vector<char> &buffer)
{
    if (::lseek(file, from, SEEK_SET) != from) {
        ThrowIoError(errno);
    }
    while (from < end) {
        const auto want = static_cast<std::size_t>(
            std::min<off_t>(end - from, static_cast<off_t>(buffer.size())));
        const ssize_t got = ::pread(source, buffer.data(), want, from);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoError(errno);
        }
        if (got == 0) {
            return; // cut short meanwhile
        }
        WriteAll(file, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        from += got;
    }
}

// Copies what fd holds into file, its holes left as holes, so that the copy takes
// no more room than the file does; false where the old file cannot be read.
bool CopyContent(int fd, int file)
{
    Fd source(::open(ProcPath(fd).c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!source.valid()) {
        return false;
    }
    struct stat st = {};
    if (::fstat(source.get(), &st) != 0) {
        ThrowIoError(errno);
    }
    std::vector<char> buffer(64 * 1024);
    for (off_t at = 0; at < st.st_size;) {
        off_t data = ::lseek(source.get(), at, SEEK_DATA);
        off_t end = st.st_size;
        if (data < 0) {
            if (errno == ENXIO) {
                break; // a hole up to the end
            }
            if (errno != EINVAL) {
                ThrowIoError(errno);
            }
            data = at; // holes cannot be told here: all of it
        } else {
            const off_t hole = ::lseek(source.get(), data, SEEK_HOLE);
            if (hole < 0) {
                ThrowIoError(errno);
            }
            end = std::min(hole, st.st_size);
        }
        CopyRange(source.get(), file, data, end, buffer);
        at = end;
    }
    if (::ftruncate(file, st.st_size) != 0) {
        ThrowIoError(errno);
    }
    return true;
}

// The copy belongs to the file's owner and group where this user may give it
// them (else to the group alone, else to the saver), and only its owner may
// read it: no ACL, mode 0600.
void GiveCopyTo(int copy, const struct stat &old)
{
    if (::fchown(copy, old.st_uid, old.st_gid) != 0 &&
        ::fchown(copy, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The saver keeps it.
    }
    if (::fremovexattr(copy, AccessAclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
        ThrowIoError(errno);
    }
    if (::fchmod(copy, 0600) != 0) {
        ThrowIoError(errno);
    }
}

// Links the copy in under the first free name that BackupName gives. The link
// fails on any name that exists, so nothing already in the folder is touched.
std::string LinkCopy(NewFile &copy, const std::string &base, std::string_view kind)
{
    for (int number = 1; number <= BackupNameCount; ++number) {
        const std::string name = BackupName(base, number);
        const int err = copy.linkAs(name);
        if (err == 0) {
            return name;
        }
        if (err != EEXIST) {
            ThrowIoError(err);
        }
    }
    throw EditorError("No free name for a copy of the " + std::string(kind) + ": " +
                      BackupName(base, 1) + " and " + std::to_string(BackupNameCount - 1) +
                      " more are taken");
}

// Removes the copy once the new file is synced, if the name still holds it.
void RemoveOwnCopy(const Folder &folder, const std::string &name, int copy)
{
    struct stat own = {};
    struct stat named = {};
    if (::fstat(copy, &own) == 0 &&
        ::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(own, named)) {
        ::unlinkat(folder.get(), name.c_str(), 0);
    }
}

} // namespace

void WriteInPlaceWithCopy(int fd, const Folder &folder, const std::string &path,
                          const struct stat &old, std::string_view bytes, std::string_view kind)
{
    ReserveSpace(fd, bytes.size());
    NewFile copy(folder, 0600);
    if (!copy.valid()) {
        if (!IsRefusal(errno)) {
            ThrowCreateError(errno);
        }
        OverwriteRegular(fd, bytes);
        return;
    }
    if (!CopyContent(fd, copy.fd())) {
        OverwriteRegular(fd, bytes);
        return;
    }
    GiveCopyTo(copy.fd(), old);
    Sync(copy.fd());
    const std::string copyName = LinkCopy(copy, BaseOf(path), kind);
    try {
        folder.sync();
        OverwriteRegular(fd, bytes);
    } catch (const EditorError &error) {
        throw EditorError(error.message(), "A whole copy of the " + std::string(kind) +
                                               " as it was is in " +
                                               JoinPath(FolderOf(path), copyName) + ".");
    }
    RemoveOwnCopy(folder, copyName, copy.fd());
}

void OverwriteInPlace(Fd &fd, std::string_view bytes)
{
    ReserveSpace(fd.get(), bytes.size());
    OverwriteRegular(fd.get(), bytes);
    fd.close();
}

} // namespace vtme
