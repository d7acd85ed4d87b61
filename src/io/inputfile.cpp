#include "io/inputfile.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/posixio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme {

// Only regular files are read. A FIFO or a device is refused before it is opened
// (opening some of them has effects or blocks), and the opened descriptor is checked
// again in case the name was replaced in between. O_NONBLOCK keeps that second
// open from hanging on a FIFO that appeared meanwhile.
InputFile::InputFile(const std::string &path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw EditorError("File access denied");
    }

    mFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (mFd < 0) {
        ThrowReadOpenError(errno, path);
    }

    if (::fstat(mFd, &st) != 0) {
        const int err = errno;
        ::close(mFd);
        mFd = -1;
        ThrowIoError(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(mFd);
        mFd = -1;
        throw EditorError("File access denied");
    }
}

InputFile::~InputFile()
{
    if (mFd >= 0) {
        ::close(mFd);
    }
}

std::size_t InputFile::read(char *buffer, std::size_t size)
{
    if (mFd < 0) {
        return 0;
    }
    for (;;) {
        const ssize_t got = ::read(mFd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            ThrowIoError(errno);
        }
    }
}

void InputFile::close()
{
    if (mFd < 0) {
        return;
    }
    const int fd = mFd;
    mFd = -1;
    CloseChecked(fd);
}

} // namespace vtme
