/*
 * Puts whole files into a folder and compares entries with bytes in memory. Writing goes through a
 * temporary name in the same folder, so the target name shows either its former entry or the
 * complete new file. The order write, sync, close, rename, folder sync matters: the data must be
 * on disk before the name points to it. Both functions work relative to one open folder
 * descriptor.
 */
#include "folderwrite.h"

#include "fileerrors.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme::render {

namespace {

// Closes its descriptor on every way out, exceptions included. Copying is deleted because two
// owners would close the same number twice.
class Fd
{
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd()
    {
        if (mFd >= 0) {
            ::close(mFd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return mFd; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor closes nothing.
    int release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd;
};

void WriteAll(int fd, std::string_view bytes)
{
    // write may take only part of the bytes, so the view shrinks by what was taken until it is
    // empty.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 sets no errno and would loop forever, so it is reported as EIO.
        if (n <= 0) {
            ThrowIoError(n < 0 ? errno : EIO);
        }
        bytes.remove_prefix(std::size_t(n));
    }
}

} // namespace

void ReplaceInFolder(const std::string &folder, const std::string &name, std::string_view bytes)
{
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        ThrowCreateError(errno);
    }
    std::random_device random;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // A short name of its own, created exclusively: nothing already in the
        // folder is touched before the rename.
        temp = ".vtme-" + std::to_string(random()) + ".tmp";
        fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      0666);
        // Only a name already taken is worth another try; other errors would just repeat.
        if (fd < 0 && errno != EEXIST) {
            ThrowCreateError(errno);
        }
    }
    if (fd < 0) {
        ThrowCreateError(EEXIST);
    }
    Fd file(fd);
    try {
        WriteAll(file.get(), bytes);
        if (::fsync(file.get()) != 0) {
            ThrowIoError(errno);
        }
        // Released first, so that a failed close is reported here and not tried again by the
        // destructor.
        if (::close(file.release()) != 0) {
            ThrowIoError(errno);
        }
        // rename replaces whatever the name is, a symbolic link included.
        if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) {
            ThrowCreateError(errno);
        }
    } catch (...) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        throw;
    }
    // The rename has happened by now: an exception from here leaves the new file in place. EINVAL
    // and EROFS are accepted, as fsync gives them where syncing is not supported.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS) {
        ThrowIoError(errno);
    }
}

bool FolderEntryHolds(const std::string &folder, const std::string &name, std::string_view bytes)
{
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        return false;
    }
    const Fd file(
        ::openat(dir.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st = {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) != bytes.size()) {
        return false;
    }
    std::string have(bytes.size() + 1, '\0');
    std::size_t got = 0;
    // Short reads are gathered until the buffer is full, the file ends or an error stops the loop.
    while (got < have.size()) {
        const ssize_t n = ::read(file.get(), have.data() + got, have.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += std::size_t(n);
    }
    return got == bytes.size() && std::string_view(have.data(), got) == bytes;
}

} // namespace vtme::render
