/*
 * Compares a folder entry with the given bytes, checking type and size first so that a mismatch
 * there costs no read.
 */
#include "render/folderentry.h"

#include "io/posixio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme::render {

bool FolderEntryHolds(const std::string &folder, const std::string &name, std::string_view bytes)
{
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        return false;
    }
    // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO without a writer from
    // blocking the open.
    const Fd file(
        ::openat(dir.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st = {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) != bytes.size()) {
        return false;
    }
    // One byte of room beyond the expected size reveals a file that grew after fstat: with 10
    // expected, reading 11 gives false.
    std::string have(bytes.size() + 1, '\0');
    std::size_t got = 0;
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
