/*
 * Small helpers for the import: they throw its two kinds of refusal, name the keys that may be
 * dropped, turn whole numbers into and out of text, and peek at the first meaningful byte.
 */
#include "tiled/importmodel.h"

#include <charconv>

namespace vtme::tiled {

[[noreturn]] void Refuse(const std::string &message)
{
    throw EditorError(message);
}

[[noreturn]] void RefuseUnplaced(const std::string &message)
{
    throw Unplaced(message);
}

bool DroppedOnPurpose(const std::string &name)
{
    return name == "editorsettings";
}

std::optional<int64_t> ParseWhole(std::string_view text)
{
    int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12px" gives 12 with ptr at the
    // 'p' and is refused; a number too big for 64 bits sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string Shown(std::optional<int64_t> value)
{
    return value ? std::to_string(*value) : std::string("?");
}

bool StartsWithAfterSpace(const std::string &bytes, char ch)
{
    std::size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t')) {
        ++i;
    }
    return i < bytes.size() && bytes[i] == ch;
}

} // namespace vtme::tiled
