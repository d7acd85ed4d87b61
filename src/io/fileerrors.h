#pragma once

#include "io/paths.h"

#include <new>
#include <stdexcept>
#include <string>

namespace vtme {

// Turning errno into the messages of the error box. Opening a file for reading
// and creating one for writing tell different conditions apart; everything after
// the open is "I/O error N".

// Throws the message for a failed open of path for reading.
[[noreturn]] void ThrowReadOpenError(int err, const std::string &path);
// Throws the message for a failed create or open of a file for writing.
[[noreturn]] void ThrowCreateError(int err);
// Throws "I/O error N" for a failed read, write, sync or close.
[[noreturn]] void ThrowIoError(int err);
// Throws "I/O error 12" (ENOMEM).
[[noreturn]] void ThrowOutOfMemory();

// Runs step and gives back what it gives. Memory running out inside it
// (std::bad_alloc, or std::length_error from a text grown past what a string can
// hold) is a failure of the system like any other: EditorError "I/O error 12".
template<typename Step> decltype(auto) MemoryFailureAsIoError(Step &&step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        ThrowOutOfMemory();
    } catch (const std::length_error &) {
        ThrowOutOfMemory();
    }
}

} // namespace vtme
