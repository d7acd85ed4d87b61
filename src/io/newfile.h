#pragma once

#include "io/posixio.h"

#include <string>
#include <sys/types.h>

namespace vtme {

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
    void sync() const;

private:
    static int open(const std::string &path, bool &syncable);

    bool mSyncable = true; // set before mFd is opened
    Fd mFd;
};

// A new file in a folder that takes the bytes of a save, or of any file written
// into a folder. Where the file system allows it, the file has no name until
// linkAs gives it one, so that a crash before that leaves nothing behind;
// elsewhere it has a hidden ".vtmeXXXXXX" name from the start, removed again
// unless linkAs or renameOver moved it. Every hidden name is made exclusively,
// a taken one is passed over for another, 100 at most (then EEXIST).
class NewFile
{
public:
    // The kernel applies the umask and the folder's default ACL to mode.
    // valid() is false, with errno set, where the folder takes no new file.
    NewFile(const Folder &folder, mode_t mode);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool valid() const { return mFd >= 0; }
    int fd() const { return mFd; }

    // Gives the file the name exactly, which must not exist: nothing under that
    // name is ever replaced. Returns errno, or 0.
    int linkAs(const std::string &name);

    // Renames the file over target. Returns errno, or 0. An unnamed file gets a
    // hidden name first: that short step is the only one in which a crash can
    // leave a file behind.
    int renameOver(const std::string &target);

    // Closes the file and throws "I/O error N" when the close reports a
    // failure (NFS or a full quota may tell only then). An unnamed file that
    // linkAs has not named gets a hidden name first, so that it outlives its
    // descriptor for renameOver; fd() is no longer valid.
    void close();

private:
    // Gives an unnamed file a hidden name. Returns errno, or 0.
    int nameHidden();

    int mFolder;
    int mFd = -1;
    std::string mName;    // empty while the file has no name, or after the rename
    bool mLinked = false; // linkAs gave the unnamed file its name
};

} // namespace vtme
