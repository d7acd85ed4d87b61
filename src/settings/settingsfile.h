#pragma once

// The one way both programs read a settings file: the editor its vtme.ini,
// vtme-render the file named by --settings.

#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

// What a settings file leaves the window with; every member starts as the window
// starts, so a file that says nothing changes nothing.
struct Settings
{
    int32_t gridColor = 0; // 0x00BBGGRR, or a system color when negative
    bool gridOn = true;    // the Grid button starts down
    bool hideSiteBand = false;

    bool operator==(const Settings &) const = default;
};

// Reads the settings file at path (a regular file only) into settings, starting
// from what settings holds. On a failure the lines before it have taken effect in
// settings and EditorError propagates; memory running out is "I/O error 12".
void ReadSettingsFile(const std::string &path, std::string_view bannerCode, Settings &settings);

} // namespace vtme
