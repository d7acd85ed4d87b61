#pragma once

#include <stdexcept>
#include <string>

namespace vtme {

// A failed file operation or number conversion. The message is the text the error
// box shows (the box adds the closing period).
class EditorError : public std::runtime_error
{
public:
    explicit EditorError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace vtme
