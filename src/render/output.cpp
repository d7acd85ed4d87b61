/*
 * Sends bytes and messages to the standard streams. Out and Err share WriteFd, but Err swallows
 * its failures.
 */
#include "render/output.h"

#include "render/report.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace vtme::render {

void WriteFd(int fd, std::string_view bytes, const char *name)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop drops what went out and offers the
        // rest; a signal just repeats the turn.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A result of 0 sets no errno, so EIO stands in for it and the loop cannot spin.
            throw FileError(name, 0, "I/O error " + std::to_string(n < 0 ? errno : EIO));
        }
        bytes.remove_prefix(std::size_t(n));
    }
}

void Out(std::string_view bytes)
{
    WriteFd(STDOUT_FILENO, bytes, "standard output");
}

void Err(std::string_view line, bool named)
{
    std::string text = named ? std::string(Program) + ": " : std::string();
    text += line;
    text += '\n';
    try {
        WriteFd(STDERR_FILENO, text, "standard error");
    } catch (const FileError &) {
    }
}

void Report(const FileError &error)
{
    Err(Describe(error));
    ReportNote(error.note);
}

void ReportNote(const std::string &note)
{
    if (!note.empty()) {
        Err(EscapeControls(note));
    }
}

} // namespace vtme::render
