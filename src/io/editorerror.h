#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vtme {

// A failed file operation or number conversion. The message is the text a user
// is shown, without its closing period (added where it is shown). It may quote
// file bytes, NULs included, so show message(); what() stops at the first NUL.
// note() is a sentence to show after the message (where a failed save left a
// whole copy of the old file); tools that print messages leave it out.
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

} // namespace vtme
