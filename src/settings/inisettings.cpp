#include "inisettings.h"

#include "intsyntax.h"

#include <cstddef>

namespace vtme {

namespace {

// Only A-Z fold: the settings file is ASCII, and bytes above 127 must never
// match a key by accident of some locale.
char foldAscii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// True when line begins with key (given in lower case), letters folded.
bool beginsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (foldAscii(line[i]) != key[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view GridColorKey = "gridcolor=";
constexpr std::string_view GridKey = "grid=";
constexpr std::string_view BannerKey = "banner=";

} // namespace

void ApplyIniLine(std::string_view line, std::string_view bannerCode, IniEffects &effects)
{
    // No key is the beginning of another, so at most one branch applies.
    if (beginsWithKey(line, GridColorKey)) {
        effects.gridColor = ParseInt(line.substr(GridColorKey.size()));
    } else if (beginsWithKey(line, GridKey)) {
        effects.gridOn = line.substr(GridKey.size()) == "true";
    } else if (beginsWithKey(line, BannerKey)) {
        // A banner line can only hide the band; no value shows it again.
        if (line.substr(BannerKey.size()) == bannerCode) {
            effects.hideSiteBand = true;
        }
    }
}

void ReadIni(TextReader &reader, std::string_view bannerCode, IniEffects &effects)
{
    // The end test follows each line, so an empty file still yields one line.
    do {
        ApplyIniLine(reader.ReadTextLine(), bannerCode, effects);
    } while (!reader.TextAtEnd());
}

} // namespace vtme
