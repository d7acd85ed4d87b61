#pragma once

// Reading of vtme.ini, kept free of Qt so it can be tested and fuzzed alone.

#include "io/textreader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vtme {

// What the settings file asks for; unset members leave the window as designed.
struct IniEffects
{
    std::optional<int32_t> gridColor;
    std::optional<bool> gridOn;
    bool hideSiteBand = false;

    bool operator==(const IniEffects &) const = default;
};

// Applies one line. Keys match with A-Z folded to a-z; the value is the rest of
// the line, untrimmed. Throws EditorError for a gridcolor value ParseInt rejects.
void ApplyIniLine(std::string_view line, std::string_view bannerCode, IniEffects &effects);

// Applies every line until the text ends. On an error the lines before it have
// taken effect in effects, and the error propagates.
void ReadIni(TextReader &reader, std::string_view bannerCode, IniEffects &effects);

} // namespace vtme
