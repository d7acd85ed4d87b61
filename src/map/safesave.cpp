#include "safesave.h"

#include "backupname.h"
#include "editorerror.h"
#include "fileerrors.h"
#include "posixio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vtme {

namespace {

constexpr const char *AclName = "system.posix_acl_access";

std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

std::string BaseOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder a save works in. Opened for reading where the user may, so that it
// can be synced; otherwise only as a place to work in.
class Folder
{
public:
    explicit Folder(const std::string &path) : mFd(open(path, mSyncable)) {}
    bool valid() const { return mFd.valid(); }
    int get() const { return mFd.get(); }

    // Makes the folder's entries durable. A file system that does not sync
    // folders is no failure; any other refusal is "I/O error N", even though
    // the new file is in place by then.
    void sync() const
    {
        if (mSyncable && ::fsync(mFd.get()) != 0 && errno != EINVAL && errno != EROFS) {
            ThrowIoError(errno);
        }
    }

private:
    static int open(const std::string &path, bool &syncable)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        syncable = fd >= 0 || errno != EACCES;
        return syncable ? fd : ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    bool mSyncable = true; // set before mFd is opened
    Fd mFd;
};

std::string TempName()
{
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6];
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        auto seed = static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(getpid());
        for (auto &byte : noise) {
            seed = seed * 6364136223846793005ul + 1442695040888963407ul;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = ".vtme";
    for (const unsigned char byte : noise) {
        name += Alphabet[byte % (sizeof Alphabet - 1)];
    }
    return name;
}

// A new file in a folder that takes the bytes of a save. Where the file system
// allows it, the file has no name until Name gives it one, so that a crash
// before that leaves nothing behind; elsewhere it has a hidden ".vtmeXXXXXX"
// name from the start. A named file is removed again unless it was renamed.
class NewFile
{
public:
    // The kernel applies the umask and the folder's default ACL to mode.
    // valid() is false, with errno set, where the folder takes no new file.
    NewFile(const Folder &folder, mode_t mode) : mFolder(folder.get())
    {
        mFd = ::openat(mFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (mFd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
            return;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TempName();
            mFd = ::openat(mFolder, name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (mFd >= 0) {
                mName = name;
            }
            if (mFd >= 0 || errno != EEXIST) {
                return;
            }
        }
    }
    ~NewFile()
    {
        if (mFd >= 0) {
            ::close(mFd);
        }
        if (!mName.empty()) {
            ::unlinkat(mFolder, mName.c_str(), 0);
        }
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool valid() const { return mFd >= 0; }
    int fd() const { return mFd; }

    // Gives the file the name exactly, which must not exist. Returns errno, or 0.
    int linkAs(const std::string &name)
    {
        if (!mName.empty()) {
            int result =
                ::renameat2(mFolder, mName.c_str(), mFolder, name.c_str(), RENAME_NOREPLACE);
            if (result != 0 && errno == EINVAL) {
                // No such rename here: a second link, which fails on an existing
                // name as well, then the hidden name goes.
                result = ::linkat(mFolder, mName.c_str(), mFolder, name.c_str(), 0);
                if (result == 0) {
                    ::unlinkat(mFolder, mName.c_str(), 0);
                }
            }
            if (result != 0) {
                return errno;
            }
            mName.clear();
            return 0;
        }
        if (::linkat(AT_FDCWD, ProcPath(mFd).c_str(), mFolder, name.c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            return errno;
        }
        return 0;
    }

    // Renames the file over target. Returns errno, or 0. An unnamed file gets a
    // hidden name first: that short step is the only one in which a crash can
    // leave a file behind.
    int renameOver(const std::string &target)
    {
        while (mName.empty()) {
            const std::string name = TempName();
            const int err = linkAs(name);
            if (err == 0) {
                mName = name;
            } else if (err != EEXIST) {
                return err;
            }
        }
        if (::renameat(mFolder, mName.c_str(), mFolder, target.c_str()) != 0) {
            return errno;
        }
        mName.clear();
        return 0;
    }

private:
    int mFolder;
    int mFd = -1;
    std::string mName; // empty while the file has no name, or after the rename
};

bool ReadXattr(int fd, const char *name, std::vector<char> &value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
}

// Copies every extended attribute of from onto to: the access ACL, user.*, and
// security.* or trusted.* where the system lets this user set them. An ACL the
// new file took from the folder's default ACL is removed where the old file had
// none. False where any of them cannot be carried over.
bool CopyXattrs(int from, int to)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    bool hadAcl = false;
    std::vector<char> value;
    std::vector<char> given;
    for (std::size_t at = 0; at < names.size();) {
        const char *name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        if (std::string_view(name) == AclName) {
            hadAcl = true;
        }
        if (!ReadXattr(from, name, value)) {
            if (errno == ENODATA) {
                continue; // removed meanwhile
            }
            return false;
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) {
            continue;
        }
        // A value the system gave the new file already (a security label) is kept.
        if (!ReadXattr(to, name, given) || given != value) {
            return false;
        }
    }
    if (!hadAcl && ::fremovexattr(to, AclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    return true;
}

// Gives the new file the old one's owner, group, extended attributes and mode.
// Run after the bytes are written, since writing clears set-id bits and file
// capabilities; the owner first, since changing it clears them too. False where
// any of them cannot be carried over.
bool CarryOver(int from, int to, const struct stat &old)
{
    struct stat now = {};
    if (::fstat(to, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(to, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!CopyXattrs(from, to)) {
        return false;
    }
    // With an ACL, the group bits are its mask, which the ACL set already.
    return ::fchmod(to, old.st_mode & 07777) == 0;
}

bool IsRefusal(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == EXDEV;
}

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
// no more room than the map does; false where the old map cannot be read.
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

// The copy belongs to the map's owner and group where this user may give it
// them (else to the group alone, else to the saver), and only its owner may
// read it: no ACL, mode 0600.
void GiveCopyTo(int copy, const struct stat &old)
{
    if (::fchown(copy, old.st_uid, old.st_gid) != 0 &&
        ::fchown(copy, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The saver keeps it.
    }
    if (::fremovexattr(copy, AclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
        ThrowIoError(errno);
    }
    if (::fchmod(copy, 0600) != 0) {
        ThrowIoError(errno);
    }
}

// Links the copy in under the first free name that BackupName gives. The link
// fails on any name that exists, so nothing already in the folder is touched.
std::string LinkCopy(NewFile &copy, const std::string &base)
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
    throw EditorError("No free name for a copy of the map: " + BackupName(base, 1) + " and " +
                      std::to_string(BackupNameCount - 1) + " more are taken");
}

// Removes the copy once the new map is synced, if the name still holds it.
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

// In place, so that every hard link sees the new map, or where the new map cannot
// take the old one's rights. First a whole copy of the old map is made durable
// beside it under a name of its own, so that a crash while the map is
// overwritten leaves that copy; it is removed once the new map is synced. A
// failing write keeps the copy, and the error names it. Where the folder takes
// no new file, or the old map cannot be read, the map is written in place
// without a copy.
void WriteInPlaceWithCopy(int fd, const Folder &folder, const std::string &path,
                          const struct stat &old, std::string_view bytes)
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
    const std::string copyName = LinkCopy(copy, BaseOf(path));
    try {
        folder.sync();
        OverwriteRegular(fd, bytes);
    } catch (const EditorError &error) {
        const std::string dir = FolderOf(path);
        throw EditorError(error.message(), "A whole copy of the map as it was is in " +
                                               (dir == "/" ? "" : dir) + "/" + copyName + ".");
    }
    RemoveOwnCopy(folder, copyName, copy.fd());
}

// Devices, FIFOs and sockets take the bytes as they come, with SIGPIPE held back
// and no reader waited on for more than about a second.
void WriteStream(int fd, std::string_view bytes)
{
    SigpipeBlocker blocker;
    WriteAll(fd, bytes);
}

// Overwrites the file the user's path opened, as a plain write would, with the
// room reserved first so that a full disk leaves the old bytes; then closes it.
void OverwriteInPlace(Fd &fd, std::string_view bytes)
{
    ReserveSpace(fd.get(), bytes.size());
    OverwriteRegular(fd.get(), bytes);
    fd.close();
}

// Replaces the regular file open as fd (as found by the kernel from the user's
// path) through a new file renamed over it in its real folder.
void ReplaceRegular(Fd &fd, const struct stat &old, std::string_view bytes)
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
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes);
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
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes);
        fd.close();
        return;
    }
    Sync(temp.fd());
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
        WriteInPlaceWithCopy(fd.get(), folder, path, old, bytes);
        fd.close();
        return;
    }
    fd.close();
    folder.sync();
}

// A symbolic link whose target does not exist yet. The kernel cannot be asked to
// follow it without creating the target, so it is followed here, under the rule
// of fs.protected_symlinks: in a sticky folder that others may write, only links
// of the follower or of the folder's owner are followed.
std::string FollowDanglingLink(const std::string &path)
{
    int protect = -1;
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link = {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return target;
        }
        if (protect < 0) {
            protect = 0;
            if (std::FILE *setting = std::fopen("/proc/sys/fs/protected_symlinks", "re")) {
                if (std::fscanf(setting, "%d", &protect) != 1) {
                    protect = 0;
                }
                std::fclose(setting);
            }
        }
        struct stat folder = {};
        if (protect != 0 && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
            (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
            ThrowCreateError(EACCES);
        }
        char buffer[PATH_MAX + 1];
        const ssize_t size = ::readlink(target.c_str(), buffer, PATH_MAX);
        if (size <= 0) {
            return target;
        }
        const std::string next(buffer, static_cast<std::size_t>(size));
        if (next[0] == '/') {
            target = next;
        } else {
            const std::string dir = FolderOf(target);
            target = (dir == "/" ? "" : dir) + "/" + next;
        }
    }
    ThrowIoError(ELOOP);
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
    folder.sync();
    return true;
}

} // namespace

void SaveFile(const std::string &path, std::string_view bytes)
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
        ReplaceRegular(fd, st, bytes);
        return;
    }
    // The name keeps appearing and vanishing under the save.
    ThrowIoError(EAGAIN);
}

} // namespace vtme
