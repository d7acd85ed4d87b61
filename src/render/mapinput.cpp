#include "render/mapinput.h"

#include "render/report.h"

#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/inputfile.h"
#include "io/textreader.h"
#include "map/mapfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vtme::render {

namespace {

// A descriptor read as it comes: standard input (a file, a pipe or a terminal) or
// a pipe opened by name.
class StreamSource final : public ByteSource
{
public:
    explicit StreamSource(int fd) : mFd(fd) {}

    std::size_t read(char *buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(mFd, buffer, size);
            if (n >= 0) {
                return std::size_t(n);
            }
            if (errno != EINTR) {
                ThrowIoError(errno);
            }
        }
    }

private:
    int mFd;
};

// A pipe or FIFO given by name (bash's <(...) passes /dev/fd/63), opened and
// read as standard input would be: the open waits for a writer as a read of
// standard input waits for one. Every other kind of file is left to InputFile's
// rules (regular files only).
class NamedPipe
{
public:
    // Opens path when it names a pipe; otherwise holds nothing.
    explicit NamedPipe(const std::string &path)
    {
        struct stat st = {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
            return;
        }
        do {
            mFd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        } while (mFd < 0 && errno == EINTR);
        if (mFd < 0) {
            ThrowReadOpenError(errno, path);
        }
        // Replaced by something else between the two looks: no longer a pipe.
        if (::fstat(mFd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            ::close(mFd);
            mFd = -1;
            throw EditorError("File access denied");
        }
    }
    ~NamedPipe()
    {
        if (mFd >= 0) {
            ::close(mFd);
        }
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool isOpen() const { return mFd >= 0; }
    int fd() const { return mFd; }

private:
    int mFd = -1;
};

// Runs use with a stream source over standard input or the pipe at path, and
// returns true; false when path names neither.
bool ReadingStream(const std::string &path, const std::function<void(ByteSource &)> &use)
{
    if (IsStdStream(path)) {
        StreamSource source(STDIN_FILENO);
        use(source);
        return true;
    }
    const NamedPipe pipe(path);
    if (!pipe.isOpen()) {
        return false;
    }
    StreamSource source(pipe.fd());
    use(source);
    return true;
}

} // namespace

void ReadMapFrom(const std::string &path, MapGrid &map)
{
    NamingFile(path, [&] {
        const bool streamed = ReadingStream(path, [&](ByteSource &source) {
            TextReader reader(source);
            ReadMap(reader, map);
        });
        if (!streamed) {
            ReadMapFile(path, map);
        }
    });
}

void ReadMapFileFrom(const std::string &path, MapGrid &map)
{
    NamingFile(path, [&] { ReadMapFile(path, map); });
}

void ReadingFrom(const std::string &path, const std::function<void(ByteSource &)> &use)
{
    NamingFile(path, [&] {
        if (ReadingStream(path, use)) {
            return;
        }
        InputFile file(path);
        use(file);
        file.close();
    });
}

} // namespace vtme::render
