#pragma once

#include <string>
#include <string_view>

namespace vtme {

// How the message of an EditorError reads where a user sees it, the same in
// the error box and in vtme-render's one-line report: the message as it
// stands, then a period when it is not empty and its last byte (unsigned)
// sorts after '.' (a message ending in "." or ")" gets none).
inline bool NeedsPeriod(std::string_view message)
{
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

inline std::string WithPeriod(std::string_view message)
{
    std::string text(message);
    if (NeedsPeriod(message)) {
        text += '.';
    }
    return text;
}

} // namespace vtme
