/*
 * Gives callers one way to read from a named file or from standard input. Both functions do their
 * work inside NamingFile, which is handed the path. The "-" case goes through an unbuffered source
 * over descriptor 0, which is not closed here.
 */
#include "mapinput.h"

#include "report.h"

#include "bytesource.h"
#include "fileerrors.h"
#include "inputfile.h"
#include "mapfile.h"
#include "textreader.h"

#include <unistd.h>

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
            // A signal can interrupt a wait on a pipe or terminal, so EINTR reads again. A return
            // of 0 is the end of input, and fewer bytes than size is normal.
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

void ReadingFrom(const std::string &path, const std::function<void(ByteSource &)> &use)
{
    NamingFile(path, [&] {
        if (IsStdStream(path)) {
            StdinSource source;
            use(source);
            return;
        }
        InputFile file(path);
        use(file);
        // Reached only when use returns normally; an exception from use skips it.
        file.close();
    });
}

} // namespace vtme::render
