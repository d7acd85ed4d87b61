#include "safesave.h"

#include "fileerrors.h"
#include "posixio.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme {

namespace {

// A temporary file beside the target; removed unless it was renamed into place.
class TempFile
{
public:
    TempFile(std::string name, int fd) : mName(std::move(name)), mFd(fd) {}
    ~TempFile()
    {
        if (!mRenamed)
            ::unlink(mName.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const std::string &name() const { return mName; }
    Fd &fd() { return mFd; }
    void MarkRenamed() { mRenamed = true; }

private:
    std::string mName;
    Fd mFd;
    bool mRenamed = false;
};

// The name a save really writes: symbolic links on the last part are followed,
// also to a name that does not exist yet. st receives lstat of that name and err
// its errno (0 when it exists). Too long a chain is left to the open, which then
// reports it.
std::string ResolveLinks(const std::string &path, struct stat &st, int &err)
{
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (::lstat(target.c_str(), &st) != 0) {
            err = errno;
            return target;
        }
        err = 0;
        if (!S_ISLNK(st.st_mode))
            return target;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t size = 0;
        for (;;) {
            size = ::readlink(target.c_str(), link.data(), link.size());
            if (size < 0)
                return path;
            if (static_cast<std::size_t>(size) < link.size())
                break;
            link.resize(link.size() * 2);
        }
        link.resize(static_cast<std::size_t>(size));
        if (!link.empty() && link[0] == '/') {
            target = link;
        } else {
            const std::string folder = FolderOf(target);
            target = (folder == "/" ? "" : folder) + "/" + link;
        }
    }
    return path; // still a link: the open reports the loop
}

std::string TempNameIn(const std::string &folder)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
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
    std::string name = (folder == "/" ? "" : folder) + "/.vtme";
    for (const unsigned char byte : noise)
        name += alphabet[byte % (sizeof alphabet - 1)];
    return name;
}

// Creates a new file with a fresh name in folder; the kernel applies the umask and
// any default ACL to mode. Returns -1 with errno set on failure.
int CreateTemp(const std::string &folder, mode_t mode, std::string &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TempNameIn(folder);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool IsRefusal(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == EXDEV;
}

// Makes the folder entry of a finished rename durable. A folder the editor may not
// open, or a file system that does not sync folders, is no failure of the save.
void SyncFolder(const std::string &folder)
{
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return;
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        ThrowIoError(errno);
}

// Writes bytes to a temporary file and renames it over target. old describes the
// file being replaced, or is null for a new file. Returns false, having changed
// nothing, where the rename would give a different file than writing in place.
bool SaveByRename(const std::string &target, std::string_view bytes, const struct stat *old)
{
    const std::string folder = FolderOf(target);
    std::string name;
    const int fd = CreateTemp(folder, old ? 0600 : 0666, name);
    if (fd < 0) {
        const int err = errno;
        if (old && (err == EACCES || err == EPERM || err == EROFS))
            return false;
        // A target near the length limit with a short name can leave no room for the
        // temporary name; the plain write still reaches it.
        if (err == ENAMETOOLONG)
            return false;
        ThrowCreateError(err);
    }
    TempFile temp(name, fd);

    if (old) {
        // Owner first: changing it clears the set-id bits that fchmod then restores.
        struct stat now = {};
        if (::fstat(fd, &now) != 0)
            ThrowIoError(errno);
        if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0)
            return false;
        if (::fchmod(fd, old->st_mode & 07777) != 0)
            return false;
    }

    WriteAll(fd, bytes);
    Sync(fd);
    temp.fd().Close();

    if (::rename(temp.name().c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (IsRefusal(err))
            return false;
        ThrowIoError(err);
    }
    temp.MarkRenamed();
    SyncFolder(folder);
    return true;
}

// Makes sure the file system has room for size bytes of fd before any old byte is
// overwritten, so that a full disk fails the save while the file is still whole.
// File systems that cannot reserve space are written without it.
void ReserveSpace(int fd, std::size_t size)
{
    if (size == 0)
        return;
    int result = 0;
    do
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO))
        ThrowIoError(errno);
}

// In place, the way a plain create-and-write would. A regular file gets its space
// reserved first, is overwritten from the start and then cut to the new length,
// so it is never empty on the way; other files (devices, FIFOs) are just written.
// O_NONBLOCK keeps the open from waiting for the reader of a FIFO; writes block
// again afterwards.
void WriteInPlace(const std::string &path, std::string_view bytes)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        ThrowCreateError(errno);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0)
        ThrowIoError(errno);
    if (!S_ISREG(st.st_mode)) {
        SigpipeBlocker blocker;
        WriteAll(fd.get(), bytes);
        fd.Close();
        return;
    }
    ReserveSpace(fd.get(), bytes.size());
    WriteAll(fd.get(), bytes);
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
        ThrowIoError(errno);
    Sync(fd.get());
    fd.Close();
}

} // namespace

void SaveFile(const std::string &path, std::string_view bytes)
{
    if (path.empty() || path.back() == '/') {
        WriteInPlace(path, bytes);
        return;
    }

    struct stat st = {};
    int err = 0;
    const std::string target = ResolveLinks(path, st, err);
    if (err != 0) {
        if (err != ENOENT || !SaveByRename(target, bytes, nullptr))
            WriteInPlace(target, bytes);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        WriteInPlace(target, bytes);
        return;
    }

    // The right to write the old file is checked the way the plain open checks it;
    // a rename alone would replace a file the user may not write. The probe is
    // closed again before the rename, so the old file does not live on as an open
    // orphan that the file system must clean up later.
    {
        Fd probe(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!probe.valid())
            ThrowCreateError(errno);
        if (::fstat(probe.get(), &st) != 0)
            ThrowIoError(errno);
    }
    // Other hard links would keep the old content under their names.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || !SaveByRename(target, bytes, &st))
        WriteInPlace(target, bytes);
}

} // namespace vtme
