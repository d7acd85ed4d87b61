#include "replacefile.h"

#include "fileerrors.h"
#include "posixio.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vtme {

namespace {

// ".vtme" and six random letters or digits; a name taken is tried again.
std::string HiddenName()
{
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6] = {};
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) {
        ThrowIoError(errno);
    }
    std::string name = ".vtme";
    for (const unsigned char byte : noise) {
        name += Alphabet[byte % (sizeof Alphabet - 1)];
    }
    return name;
}

// The hidden name the new file has in the folder, removed unless renamed.
class HiddenEntry
{
public:
    explicit HiddenEntry(int folder) : mFolder(folder) {}
    ~HiddenEntry()
    {
        if (!mName.empty()) {
            ::unlinkat(mFolder, mName.c_str(), 0);
        }
    }
    HiddenEntry(const HiddenEntry &) = delete;
    HiddenEntry &operator=(const HiddenEntry &) = delete;

    std::string mName;

private:
    int mFolder;
};

// A new file in the folder: unnamed where the file system allows it, else under
// a fresh hidden name (set in hidden).
int OpenNewFile(int folder, HiddenEntry &hidden)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        ThrowCreateError(errno);
    }
    for (;;) {
        const std::string candidate = HiddenName();
        const int named = ::openat(folder, candidate.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (named >= 0) {
            hidden.mName = candidate;
            return named;
        }
        if (errno != EEXIST) {
            ThrowCreateError(errno);
        }
    }
}

} // namespace

void ReplaceInFolder(const std::string &folder, const std::string &name, std::string_view bytes)
{
    // Opened for reading where the user may, so that it can be synced; a folder
    // the user may only write into and search is worked in all the same.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool syncable = fd >= 0 || errno != EACCES;
    if (!syncable) {
        fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const Fd dir(fd);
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

    HiddenEntry hidden(dir.get());
    Fd file(OpenNewFile(dir.get(), hidden));
    if (keepRights && ::fchmod(file.get(), old.st_mode & 07777) != 0) {
        ThrowIoError(errno);
    }
    WriteAll(file.get(), bytes);
    Sync(file.get());
    // linkat never replaces an existing name: a name planted meanwhile is skipped.
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    while (hidden.mName.empty()) {
        const std::string candidate = HiddenName();
        if (::linkat(AT_FDCWD, self.c_str(), dir.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            hidden.mName = candidate;
        } else if (errno != EEXIST) {
            ThrowCreateError(errno);
        }
    }
    file.close();
    if (::renameat(dir.get(), hidden.mName.c_str(), dir.get(), name.c_str()) != 0) {
        ThrowCreateError(errno);
    }
    hidden.mName.clear();
    if (syncable && ::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS) {
        ThrowIoError(errno);
    }
}

} // namespace vtme
