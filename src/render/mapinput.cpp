#include "mapinput.h"

#include "report.h"

#include "bytesource.h"
#include "fileerrors.h"
#include "inputfile.h"
#include "mapfile.h"
#include "textreader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vtme::render {

namespace {

// Standard input, read as it comes: a file, a pipe or a terminal.
class StdinSource final : public ByteSource
{
public:
    std::size_t read(char *buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, size);
            if (n >= 0) {
                return std::size_t(n);
            }
            if (errno != EINTR) {
                ThrowIoError(errno);
            }
        }
    }
};

std::string ReadSource(ByteSource &source)
{
    std::string bytes;
    std::size_t used = 0;
    for (;;) {
        if (bytes.size() - used < 64 * 1024) {
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 128 * 1024));
        }
        const std::size_t n = source.read(bytes.data() + used, bytes.size() - used);
        if (n == 0) {
            break;
        }
        used += n;
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

void ReadMapFrom(const std::string &path, MapGrid &map)
{
    NamingFile(path, [&] {
        if (!IsStdStream(path)) {
            ReadMapFile(path, map);
            return;
        }
        StdinSource source;
        TextReader reader(source);
        ReadMap(reader, map);
    });
}

std::string ReadAllFrom(const std::string &path)
{
    std::string bytes;
    NamingFile(path, [&] {
        if (IsStdStream(path)) {
            StdinSource source;
            bytes = ReadSource(source);
            return;
        }
        InputFile file(path);
        bytes = ReadSource(file);
        file.close();
    });
    return bytes;
}

void ReadMapBytes(const std::string &path, const std::string &bytes, MapGrid &map)
{
    NamingFile(path, [&] {
        MemorySource source(bytes);
        TextReader reader(source);
        ReadMap(reader, map);
    });
}

} // namespace vtme::render
