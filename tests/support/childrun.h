#pragma once

#include <functional>
#include <string>

namespace vtme::test {

// "ok", or the message of the EditorError that body threw.
std::string Outcome(const std::function<void()> &body);

// Runs body in a forked child and hands back the text it returned. An EditorError
// escaping body comes back as its message, anything else, a crash or a signal as
// "crash: ...". The child never returns into the test framework.
std::string RunInChild(const std::function<std::string()> &body);

} // namespace vtme::test
