#pragma once

#include <stdexcept>
#include <string>

namespace vtme {

// A failed file operation or number conversion. The message is the text the error
// box shows (the box adds the closing period). It may quote file bytes, NULs
// included, so show message(), not what(), which stops at the first NUL.
class EditorError : public std::runtime_error
{
public:
    explicit EditorError(const std::string &message)
        : std::runtime_error(message), mMessage(message)
    {}
    const std::string &message() const noexcept { return mMessage; }

private:
    std::string mMessage;
};

} // namespace vtme
