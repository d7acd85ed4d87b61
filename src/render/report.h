#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace vtme::render {

// A failure and the file it concerns: a map, a picture or a settings file.
// line is the rejected map line (from 1), or 0 when the failure is the file's.
struct FileError : std::exception
{
    FileError(std::string path, int line, std::string message, std::string note = {})
        : path(std::move(path)), line(line), message(std::move(message)), note(std::move(note))
    {}
    const char *what() const noexcept override { return message.c_str(); }

    std::string path;
    int line;
    std::string message; // as the editor's error box would get it, no period
    std::string note;    // the box's sentence after the message (EditorError::note)
};

// Runs step; an EditorError it throws comes out as a FileError naming path (and
// the line, for a rejected map line), its note kept.
void NamingFile(const std::string &path, const std::function<void()> &step);

// Control characters as \xNN, byte by byte, so that a hostile file or file name
// cannot send control sequences to a terminal: bytes below 32 and 127, the C1
// controls U+0080 to U+009F of UTF-8 (\xc2\x9b), and the bytes 0x80 to 0x9f
// that are not part of a valid UTF-8 character. Everything else is kept.
std::string EscapeControls(std::string_view text);

// "path:line: message." or "path: message.", the message as the error box
// shows it (WithPeriod), escaped. No line end.
std::string Describe(const FileError &error);

} // namespace vtme::render
