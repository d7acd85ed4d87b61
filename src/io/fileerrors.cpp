/*
 * Turns errno values into thrown EditorErrors: the two open functions handle ENOENT themselves,
 * then try the shared table, and leave the rest to ThrowIoError, which shows the bare number.
 */
#include "io/fileerrors.h"

#include "io/editorerror.h"

#include <cerrno>
#include <sys/stat.h>

namespace vtme {

namespace {

// The conditions both kinds of open share.
const char *CommonMessage(int err)
{
    switch (err) {
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "File access denied";
    default:
        return nullptr;
    }
}

bool IsFolder(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void ThrowReadOpenError(int err, const std::string &path)
{
    if (err == ENOENT) {
        // ENOENT does not tell a missing file from a missing folder, so the parent is looked up to
        // choose the message.
        throw EditorError(IsFolder(FolderOf(path)) ? "File not found" : "Invalid filename");
    }
    if (const char *message = CommonMessage(err)) {
        throw EditorError(message);
    }
    ThrowIoError(err);
}

void ThrowCreateError(int err)
{
    if (err == ENOENT) {
        // Creating would make a missing file, so ENOENT here lies with the path leading to it.
        throw EditorError("Invalid filename");
    }
    if (const char *message = CommonMessage(err)) {
        throw EditorError(message);
    }
    ThrowIoError(err);
}

void ThrowIoError(int err)
{
    throw EditorError("I/O error " + std::to_string(err));
}

void ThrowOutOfMemory()
{
    ThrowIoError(ENOMEM);
}

} // namespace vtme
