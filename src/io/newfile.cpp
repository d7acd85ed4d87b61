/*
 * Creates the file a save writes to and moves it to its final name within one folder. The
 * constructor prefers a file without a name and falls back to a hidden one; mName holds a hidden
 * name for as long as the destructor has to remove it. linkAs refuses an existing name, while
 * renameOver replaces it, after nameHidden has supplied a name to rename from. The Folder must
 * outlive the NewFile, which keeps only its descriptor number.
 */
#include "io/newfile.h"

#include "io/fileerrors.h"
#include "io/savepaths.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace vtme {

namespace {

std::string TempName()
{
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6];
    // Without enough random bytes at once, clock and process id do: a clash only costs another
    // attempt, since names are made exclusively.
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

// Calls make with fresh hidden names until it answers anything but EEXIST (a
// name already taken), at most MaxNameAttempts times. Returns its last answer.
template<typename Make> int OnFreshName(Make &&make)
{
    constexpr int MaxNameAttempts = 100;
    int err = EEXIST;
    for (int attempt = 0; attempt < MaxNameAttempts && err == EEXIST; ++attempt) {
        err = make(TempName());
    }
    return err;
}

} // namespace

int Folder::open(const std::string &path, bool &syncable)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a refused read leads to the second open. An O_PATH descriptor still serves the *at
    // calls but cannot be synced; after any other error the result is -1 with errno kept.
    syncable = fd >= 0 || errno != EACCES;
    return syncable ? fd : ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void Folder::sync() const
{
    if (mSyncable && ::fsync(mFd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        ThrowIoError(errno);
    }
}

NewFile::NewFile(const Folder &folder, mode_t mode) : mFolder(folder.get())
{
    mFd = ::openat(mFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // These three errors mean that unnamed files are not supported here; any other is final and
    // stays in errno for the caller.
    if (mFd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return;
    }
    const int err = OnFreshName([&](const std::string &name) {
        mFd = ::openat(mFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode);
        if (mFd < 0) {
            return errno;
        }
        mName = name;
        return 0;
    });
    // Set again because destroying the name strings may have changed errno since the failing call.
    errno = err;
}

NewFile::~NewFile()
{
    if (mFd >= 0) {
        ::close(mFd);
    }
    if (!mName.empty()) {
        ::unlinkat(mFolder, mName.c_str(), 0);
    }
}

int NewFile::linkAs(const std::string &name)
{
    if (!mName.empty()) {
        int result = ::renameat2(mFolder, mName.c_str(), mFolder, name.c_str(), RENAME_NOREPLACE);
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
        // From here the destructor must not unlink: the file now lives under its final name.
        mName.clear();
        mLinked = true;
        return 0;
    }
    // ProcPath gives a symbolic link to the open file, so it has to be followed; otherwise the
    // link itself would be the source.
    if (::linkat(AT_FDCWD, ProcPath(mFd).c_str(), mFolder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno;
    }
    mLinked = true;
    return 0;
}

int NewFile::nameHidden()
{
    if (!mName.empty()) {
        return 0;
    }
    // linkAs answers EEXIST for a taken name, which makes OnFreshName try another. Once mName is
    // set, a later linkAs renames instead of linking.
    return OnFreshName([&](const std::string &name) {
        const int err = linkAs(name);
        if (err == 0) {
            mName = name;
        }
        return err;
    });
}

int NewFile::renameOver(const std::string &target)
{
    if (const int err = nameHidden()) {
        return err;
    }
    if (::renameat(mFolder, mName.c_str(), mFolder, target.c_str()) != 0) {
        return errno;
    }
    mName.clear();
    return 0;
}

void NewFile::close()
{
    if (const int err = mLinked ? 0 : nameHidden()) {
        ThrowCreateError(err);
    }
    const int fd = mFd;
    // Cleared first, as CloseChecked may throw and the destructor would then close the number a
    // second time.
    mFd = -1;
    CloseChecked(fd);
}

} // namespace vtme
