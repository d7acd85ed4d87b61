#pragma once

#include "io/editorerror.h"

#include <string>
#include <utility>

namespace vtme {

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

} // namespace vtme
