#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vtme {

// A failed file operation or number conversion. The message is the text the error
// box shows (the box adds the closing period). It may quote file bytes, NULs
// included, so show message(); what() stops at the first NUL.
class EditorError : public std::exception
{
public:
    explicit EditorError(std::string message) : mMessage(std::move(message)) {}
    const std::string &message() const noexcept { return mMessage; }
    const char *what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

} // namespace vtme
