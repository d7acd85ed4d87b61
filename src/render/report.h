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
    FileError(std::string path, int line, std::string message)
        : path(std::move(path)), line(line), message(std::move(message))
    {}
    const char *what() const noexcept override { return message.c_str(); }

    std::string path;
    int line;
    std::string message; // as the editor's error box would get it, no period
};

// Runs step; an EditorError it throws comes out as a FileError naming path (and
// the line, for a rejected map line).
void NamingFile(const std::string &path, const std::function<void()> &step);

// Bytes below 32 and the byte 127 as \xNN, so that a hostile file or file name
// cannot send control sequences to a terminal. Everything else is kept.
std::string EscapeControls(std::string_view text);

// "path:line: message." or "path: message.", the message with the error box's
// period rule, escaped. No line end.
std::string Describe(const FileError &error);

} // namespace vtme::render
