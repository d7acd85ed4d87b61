#pragma once

#include <string>
#include <vector>

namespace vtme::render {

// Exit statuses. --diff answers like diff(1): 0 equal, 1 different, 2 trouble.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// The whole program: reads the arguments after the program name, does what
// they ask, prints to standard output and error and returns the exit status.
// Never throws.
int RunVtmeRender(const std::vector<std::string> &args);

} // namespace vtme::render
