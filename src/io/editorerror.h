#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vtme {

// A failed file operation or number conversion. The message is the text the error
// box shows (the box adds the closing period). It may quote file bytes, NULs
// included, so show message(); what() stops at the first NUL. note() is a
// sentence the error box shows after the message (where a failed save left the
// whole old map); tools that print messages leave it out.
class EditorError : public std::exception
{
public:
    explicit EditorError(std::string message) : mMessage(std::move(message)) {}
    EditorError(std::string message, std::string note)
        : mMessage(std::move(message)), mNote(std::move(note))
    {}
    const std::string &message() const noexcept { return mMessage; }
    const std::string &note() const noexcept { return mNote; }
    const char *what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
    std::string mNote;
};

// A map file line that ParseInt rejects: the message, and the line's number
// counted from 1, for tools that name the line beside the message.
class MapLineError : public EditorError
{
public:
    MapLineError(std::string message, int line) : EditorError(std::move(message)), mLine(line) {}
    int line() const noexcept { return mLine; }

private:
    int mLine;
};

// The error box appends a period to a message that is not empty and whose last
// byte (unsigned) sorts after '.'; tools that print messages follow the box.
inline bool NeedsPeriod(const std::string &message)
{
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

} // namespace vtme
