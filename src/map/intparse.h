#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

// ParseInt without the exception, for callers that build the message themselves.
bool TryParseInt(std::string_view text, int32_t &value) noexcept;

// The message ParseInt fails with.
std::string NotAnIntegerMessage(std::string_view text);

} // namespace vtme
