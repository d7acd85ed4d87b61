#include "tiled/boundedfile.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/posixio.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme::tiled {

std::string ReadBoundedFile(const std::string &path, std::int64_t limit)
{
    // O_NONBLOCK: a FIFO planted at the name must not hang the open.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        ThrowReadOpenError(errno, path);
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0) {
        ThrowIoError(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw EditorError("not a regular file");
    }
    const auto tooLarge = [limit] {
        return EditorError("larger than " + std::to_string(limit / 1024) + " KiB");
    };
    if (st.st_size > limit) {
        throw tooLarge();
    }
    // The size may change under us: room for what stat said and one byte
    // more, grown while the file keeps giving, never past the limit + 1.
    const std::size_t cap = std::size_t(limit) + 1;
    std::string bytes(std::size_t(st.st_size) + 1, '\0');
    std::size_t have = 0;
    while (true) {
        if (have == bytes.size()) {
            if (bytes.size() == cap) {
                break;
            }
            bytes.resize(std::min(cap, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ThrowIoError(errno);
        }
        if (n == 0) {
            break;
        }
        have += std::size_t(n);
    }
    if (have > std::size_t(limit)) {
        throw tooLarge();
    }
    bytes.resize(have);
    return bytes;
}

} // namespace vtme::tiled
